#include "qbbsconf/store/board_reading.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string_view>

#include "common/cannot_message.h"
#include "common/locate.h"
#include "common/platform.h"
#include "common/regular_file.h"
#include "qbbsconf/store/board_journal.h"
#include "qbbsconf/store/stopped_import.h"

namespace qbbs {
namespace {

using platform::FileKind;
using platform::Folder;

std::string TooLarge(const std::string& path) {
  return path + ": larger than " + std::to_string(MaxBoardFileSize) + " bytes";
}

// The problem of a folder that cannot be read: for lack of descriptors or
// memory in the words of the lookup, which tell that nothing is known of
// what it holds.
std::string FolderProblem(const std::string& folder, int error) {
  const std::string shown = folder.empty() ? std::string(".") : folder;
  if (platform::ForLackOfResources(error)) {
    return CannotMessage("read the folder", shown, platform::ErrorText(error), platform::IsTerminal(2));
  }
  return shown + ": cannot be read" + Reason(error);
}

std::string CannotOpenProblem(const std::string& path, FileKind kind, int error) {
  if (error != 0) return path + ": cannot be read" + Reason(error);
  return path + ": " + std::string(platform::KindName(kind)) + ", not a regular file";
}

// The names of the folder's entries; where it may be searched but not
// listed, those of the board's files (and the journal) by their exact
// names that are there.
platform::Result<std::vector<std::string>> ListingOf(const Folder& folder) {
  platform::Result<std::vector<std::string>> listed = platform::ListEntries(folder);
  if (listed || platform::ForLackOfResources(listed.Error())) return listed;
  std::vector<std::string> exact;
  std::vector<std::string_view> names(BoardFileNames.begin(), BoardFileNames.end());
  names.push_back(JournalName);
  for (const std::string_view name : names) {
    int error = 0;
    const std::optional<platform::EntryInfo> info = platform::InfoAt(folder, std::string(name), false, error);
    if (info && info->kind != FileKind::Absent) exact.emplace_back(name);
  }
  if (exact.empty()) return listed;
  return exact;
}

// What the entry holding a board file's bytes is, as ChooseBoardFiles
// takes it: a board file itself through a link, as the report programs
// open it; what an import left never through one.
EntryKind KindOfEntry(const Folder& folder, const BoardEntry& entry) {
  const bool itself = entry.heldBy == entry.name;
  int error = 0;
  const std::optional<platform::EntryInfo> own = platform::InfoAt(folder, entry.heldBy, false, error);
  if (!own) return EntryKind::Other;
  if (own->kind == FileKind::Regular) return EntryKind::Regular;
  if (own->kind == FileKind::Folder) return EntryKind::Folder;
  if (own->kind != FileKind::Link || !itself) return EntryKind::Other;
  const std::optional<platform::EntryInfo> followed = platform::InfoAt(folder, entry.heldBy, true, error);
  if (!followed) return EntryKind::Other;
  return followed->kind == FileKind::Regular  ? EntryKind::LinkToRegular
         : followed->kind == FileKind::Folder ? EntryKind::Folder
                                              : EntryKind::Other;
}

// Reads the entry `heldBy` of the folder into `bytes`.
bool ReadEntry(const Folder& folder, const BoardEntry& entry, Bytes& bytes, std::string& problem) {
  const std::string shown = EntryPath(folder, entry.heldBy);
  FileKind kind = FileKind::Unknown;
  int error = 0;
  const int fd = platform::OpenEntry(folder, entry.heldBy, entry.heldBy == entry.name, kind, error);
  if (fd < 0) {
    problem = CannotOpenProblem(shown, kind, error);
    return false;
  }
  return ReadOpenBoardFile(fd, shown, bytes, problem);
}

std::string FailureMessage(const LookupFailure& failure) {
  return CannotMessage(failure.action, failure.path, platform::ErrorText(failure.error), platform::IsTerminal(2));
}

// The path of `name` where the report programs find it (`folders`); empty
// when it is in neither. A lookup that fails for lack of descriptors or
// memory is a problem, not an absent file.
std::string LookUp(SearchFolders& folders, std::string_view name, std::string& problem) {
  FoundFile found = FindConfigFile(folders, name, platform::ConfigSharing::DenyNone);
  if (found.failure) {
    problem = FailureMessage(*found.failure);
    return "";
  }
  return found.file ? found.file->Path() : "";
}

// Each file `name` of the folders where the report programs look that the
// lookup passed over: there, but not to be opened for writing.
void NotePassedOver(SearchFolders& folders, std::string_view name, LookedUpBoard& looked) {
  for (FolderEntries& folder : folders.Both()) {
    const MatchedName match = MatchFileName(folder, name);
    if (!match.name) continue;
    const std::string path = JoinPath(folder.Folder(), *match.name);
    const platform::Result<int> fd = platform::OpenConfigFile(path, platform::ConfigSharing::DenyNone);
    if (fd) {
      // Writable by now: another process changed it meanwhile.
      (void)platform::CloseFile(*fd);
      continue;
    }
    looked.passedOver.push_back(path + ": exists but may not be written" + Reason(fd.Error()));
    if (looked.passedOverFolder.empty()) looked.passedOverFolder = folder.Shown();
  }
}

// A file `name` where the report programs look that is no regular file
// and that their lookup passed over, as it cannot be opened (a socket):
// named as what it is, as a pipe or a device that opens is named.
std::string SpecialFileIn(SearchFolders& folders, std::string_view name) {
  for (FolderEntries& folder : folders.Both()) {
    const MatchedName match = MatchFileName(folder, name);
    if (!match.name) continue;
    const std::string path = JoinPath(folder.Folder(), *match.name);
    int error = 0;
    const FileKind kind = platform::KindOf(path, error);
    if (kind == FileKind::Socket || kind == FileKind::Device || kind == FileKind::Pipe) {
      return path + ": " + std::string(platform::KindName(kind)) + ", not a regular file";
    }
  }
  return "";
}

// A folder where the report programs look, locked for reading, with what
// a stopped import left there.
struct LookedUpFolder {
  FolderReading reading;
  std::string text;  // as the lookup joins names to it
  FolderView view;
};

// The entry whose bytes the file found at `path` are read from, through
// what a stopped import left in its folder; empty when the board that the
// folder holds lacks it.
std::optional<std::string> SourceOf(const std::vector<LookedUpFolder>& folders, const std::string& path) {
  for (const LookedUpFolder& folder : folders) {
    if (folder.view.stopped == StoppedImport::None) continue;
    const std::size_t separator = path.find_last_of("/\\");
    const std::string base = separator == std::string::npos ? path : path.substr(separator + 1);
    if (JoinPath(folder.text, base) != path) continue;
    for (const BoardEntry& entry : folder.view.entries) {
      if (entry.name == base) return JoinPath(folder.text, entry.heldBy);
    }
    return std::nullopt;
  }
  return path;
}

}  // namespace

bool FolderBoard::Any() const {
  return std::any_of(board.begin(), board.end(), [](const auto& file) { return file.has_value(); });
}

int OpenRegularFile(const std::string& path, bool followLink, std::string& problem) {
  FileKind kind = FileKind::Unknown;
  int error = 0;
  const int fd = platform::OpenRegularFile(path, kind, error, followLink);
  if (fd < 0) problem = CannotOpenProblem(path, kind, error);
  return fd;
}

FolderReading LockForReading(const std::string& folder) {
  FolderReading reading;
  int error = 0;
  reading.folder = platform::OpenFolder(folder, error);
  if (!reading.folder.IsOpen()) {
    reading.problems = {FolderProblem(folder, error)};
    return reading;
  }
  if (platform::LockFolder(reading.folder, FolderLockSeconds, true, error) == platform::LockTaken::HeldByWriter) {
    reading.problems = {folder + ": an import into this folder still runs after " + std::to_string(FolderLockSeconds) +
                        " seconds; nothing was read"};
  }
  return reading;
}

FolderBoard ReadFolderBoard(const Folder& folder, Bytes& room, const std::vector<std::string>* listing) {
  FolderBoard read;
  const platform::Result<std::vector<std::string>> listed =
      listing ? platform::Result<std::vector<std::string>>(*listing) : ListingOf(folder);
  if (!listed) {
    read.problems = {FolderProblem(folder.Shown(), listed.Error())};
    return read;
  }
  const FolderView view = ViewOfFolder(folder, *listed);
  if (!view.problems.empty()) {
    read.problems = view.problems;
    return read;
  }
  read.notice = StoppedImportNotice(folder, view.stopped);
  std::vector<FolderEntry> entries;
  for (const BoardEntry& entry : view.entries) entries.push_back({entry.name, KindOfEntry(folder, entry)});
  const BoardFileChoice choice = ChooseBoardFiles(entries);
  for (const FolderEntry& entry : choice.notFiles)
    read.problems.push_back(NotAFileProblem(folder, entry.name, entry.kind));
  for (std::size_t i = 0; i < choice.names.size(); ++i) {
    if (choice.names[i].empty()) continue;
    const auto entry = std::find_if(view.entries.begin(), view.entries.end(),
                                    [&](const BoardEntry& board) { return board.name == choice.names[i]; });
    std::string problem;
    if (ReadEntry(folder, *entry, room, problem)) {
      read.board[i] = room;
      read.names[i] = choice.names[i];
    } else {
      read.problems.push_back(problem);
    }
  }
  if (!read.problems.empty()) read.board = {};
  return read;
}

LookedUpBoard ReadLookedUpBoard() {
  LookedUpBoard looked;
  SearchFolders folders;
  // Each folder locked before any file is chosen, so that no import
  // changes the board meanwhile: the current one first, as the lookup
  // goes, and two runs never wait on each other, as a reader waits only
  // for a writer, which locks one folder.
  std::vector<LookedUpFolder> locked;
  for (FolderEntries& entries : folders.Both()) {
    LookedUpFolder folder{LockForReading(entries.Folder()), entries.Folder(), {}};
    if (!folder.reading.folder.IsOpen()) continue;
    if (!folder.reading.problems.empty()) {
      looked.problems = folder.reading.problems;
      return looked;
    }
    if (const platform::Result<std::vector<std::string>> listed = ListingOf(folder.reading.folder)) {
      folder.view = ViewOfFolder(folder.reading.folder, *listed);
    }
    if (!folder.view.problems.empty()) {
      looked.problems = folder.view.problems;
      return looked;
    }
    if (auto notice = StoppedImportNotice(folder.reading.folder, folder.view.stopped))
      looked.notices.push_back(*notice);
    locked.push_back(std::move(folder));
  }
  bool any = false;
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    const std::string_view name = BoardFileKinds[i].fileName;
    std::string problem;
    std::string path = LookUp(folders, name, problem);
    if (problem.empty() && path.empty()) problem = SpecialFileIn(folders, name);
    const std::optional<std::string> source = path.empty() ? std::nullopt : SourceOf(locked, path);
    if (problem.empty() && source) {
      any = true;
      if (ReadBoardFile(*source, looked.board[i].emplace(), problem, *source == path)) continue;
      looked.board[i].reset();
    }
    // A folder that cannot be listed is named once, not once for each file.
    if (!problem.empty() &&
        std::find(looked.problems.begin(), looked.problems.end(), problem) == looked.problems.end()) {
      looked.problems.push_back(problem);
    }
  }
  if (!looked.problems.empty()) looked.board = {};
  if (!any && looked.problems.empty()) {
    for (const BoardFileKind& kind : BoardFileKinds) NotePassedOver(folders, kind.fileName, looked);
  }
  return looked;
}

std::string NotAFileProblem(const Folder& folder, const std::string& name, EntryKind kind) {
  FileKind opened = FileKind::Unknown;
  int error = 0;
  const int fd = platform::OpenEntry(folder, name, true, opened, error);
  if (fd < 0 && (error != 0 || opened != FileKind::Unknown)) {
    return CannotOpenProblem(EntryPath(folder, name), opened, error);
  }
  // A file by now: it was replaced since it was looked at.
  if (fd >= 0) (void)platform::CloseFile(fd);
  return EntryPath(folder, name) + ": " + NotAFileText(kind);
}

bool ReadOpenBoardFile(int fd, const std::string& shown, Bytes& bytes, std::string& problem) {
  // Straight into `bytes`, sized from the open file and one byte more, which
  // tells that the file grew meanwhile; what it grew by is then read up to
  // one byte past the limit, which tells that there is more. A read that
  // fails sets errno, the end of the file does not.
  const platform::Result<std::uint64_t> size = platform::SizeOf(fd);
  std::size_t want =
      (size ? static_cast<std::size_t>(std::min<std::uint64_t>(*size, MaxBoardFileSize)) : MaxBoardFileSize) + 1;
  std::size_t got = 0;
  int error = 0;
  for (;;) {
    bytes.resize(want);
    errno = 0;
    got += platform::ReadAt(fd, got, std::span<std::uint8_t>(bytes).subspan(got));
    error = errno;
    if (got < want || want > MaxBoardFileSize) break;
    want = MaxBoardFileSize + 1;
  }
  (void)platform::CloseFile(fd);
  if (got < want && error != 0) {
    problem = shown + ": cannot be read" + Reason(error);
    return false;
  }
  bytes.resize(got);
  if (got > MaxBoardFileSize) {
    problem = TooLarge(shown);
    return false;
  }
  return true;
}

bool ReadBoardFile(const std::string& path, Bytes& bytes, std::string& problem, bool followLink) {
  const int fd = OpenRegularFile(path, followLink, problem);
  if (fd < 0) return false;
  return ReadOpenBoardFile(fd, path, bytes, problem);
}

}  // namespace qbbs

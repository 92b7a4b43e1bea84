#include "qbbsconf/store/board_reading.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "common/cannot_message.h"
#include "common/locate.h"
#include "common/platform.h"
#include "common/regular_file.h"
#include "qbbsconf/store/board_journal.h"

namespace qbbs {
namespace {

std::string TooLarge(const std::string& path) {
  return path + ": larger than " + std::to_string(MaxBoardFileSize) + " bytes";
}

}  // namespace

int OpenRegularFile(const std::string& path, bool followLink, std::string& problem) {
  platform::FileKind kind = platform::FileKind::Unknown;
  int error = 0;
  const int fd = platform::OpenRegularFile(path, kind, error, followLink);
  if (fd < 0 && error == 0) {
    problem = path + ": " + std::string(platform::KindName(kind)) + ", not a regular file";
  } else if (fd < 0) {
    problem = path + ": cannot be read" + Reason(error);
  }
  return fd;
}

namespace {

// Whether the file at `path` can be read and is no larger than
// MaxBoardFileSize; false, with `problem` set, when not.
bool CheckBoardFile(const std::string& path, std::string& problem) {
  const int fd = OpenRegularFile(path, true, problem);
  if (fd < 0) return false;
  (void)platform::CloseFile(fd);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    problem = path + ": cannot be read (" + error.message() + ")";
  } else if (size > MaxBoardFileSize) {
    problem = TooLarge(path);
  }
  return problem.empty();
}

std::string FailureMessage(const LookupFailure& failure) {
  return CannotMessage(failure.action, failure.path, platform::ErrorText(failure.error), platform::IsTerminal(2));
}

// The path of `name` in `folder`, its name in any letter case; empty when
// the folder holds none.
std::string MatchIn(FolderEntries& folder, std::string_view name, std::string& problem) {
  const MatchedName match = MatchFileName(folder, name);
  if (match.failure) {
    problem = FailureMessage(*match.failure);
    return "";
  }
  return match.name ? JoinPath(folder.Folder(), *match.name) : "";
}

// The path of `name` in the folder given, or where the report programs
// find it (`folders`); empty when it is in none. A lookup that fails for
// lack of descriptors or memory is a problem, not an absent file.
std::string LookUp(std::optional<FolderEntries>& given, SearchFolders& folders, std::string_view name,
                   std::string& problem) {
  if (given) return MatchIn(*given, name, problem);
  // Closed again at once: it is read by its path, as a regular file only.
  FoundFile found = FindConfigFile(folders, name, platform::ConfigSharing::DenyNone);
  if (found.failure) {
    problem = FailureMessage(*found.failure);
    return "";
  }
  return found.file ? found.file->Path() : "";
}

// Each file `name` of the folders where the report programs look that the
// lookup passed over: there, but not to be opened for writing.
void NotePassedOver(SearchFolders& folders, std::string_view name, LocatedBoard& located) {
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
    located.passedOver.push_back(path + ": exists but may not be written" + Reason(fd.Error()));
    if (located.passedOverFolder.empty()) located.passedOverFolder = folder.Shown();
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
    const platform::FileKind kind = platform::KindOf(path, error);
    if (kind == platform::FileKind::Socket || kind == platform::FileKind::Device || kind == platform::FileKind::Pipe) {
      return path + ": " + std::string(platform::KindName(kind)) + ", not a regular file";
    }
  }
  return "";
}

// Whether `located` holds no file and no problem.
bool NothingFound(const LocatedBoard& located) {
  return located.problems.empty() &&
         std::all_of(located.paths.begin(), located.paths.end(), [](const std::string& path) { return path.empty(); });
}

}  // namespace

std::string ConfigFileIn(const std::string& directory, std::string_view name, std::string& problem) {
  FolderEntries folder(directory);
  return MatchIn(folder, name, problem);
}

LocatedBoard LocateBoard(const std::optional<std::string>& directory) {
  LocatedBoard located;
  std::optional<FolderEntries> given;
  if (directory) given.emplace(*directory);
  // A folder named is read as `find` reads it, by the one choice of its
  // entries; one that cannot be listed answers for the exact names below.
  if (given && given->Entries()) {
    const BoardFileChoice choice = ChooseBoardFiles(KindsOfBoardEntries(given->Folder(), *given->Entries()));
    for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
      std::string problem;
      const std::string path = choice.names[i].empty() ? "" : JoinPath(given->Folder(), choice.names[i]);
      if (!path.empty() && CheckBoardFile(path, problem)) located.paths[i] = path;
      if (!problem.empty()) located.problems.push_back(problem);
    }
    for (const FolderEntry& entry : choice.notFiles)
      located.problems.push_back(NotAFileProblem(JoinPath(given->Folder(), entry.name), entry.kind));
    return located;
  }
  SearchFolders folders;
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    const std::string_view name = BoardFileKinds[i].fileName;
    std::string problem;
    const std::string path = LookUp(given, folders, name, problem);
    if (!given && problem.empty() && path.empty()) problem = SpecialFileIn(folders, name);
    if (problem.empty() && !path.empty() && CheckBoardFile(path, problem)) located.paths[i] = path;
    // A folder that cannot be listed is named once, not once for each file.
    if (!problem.empty() &&
        std::find(located.problems.begin(), located.problems.end(), problem) == located.problems.end()) {
      located.problems.push_back(problem);
    }
  }
  if (!NothingFound(located)) return located;
  if (given) {
    // A folder that may be searched but not listed still answers for the
    // exact names; one that holds none of them is named.
    if (const auto& entries = given->Entries(); !entries) {
      located.problems.push_back(given->Shown() + ": cannot be read" + Reason(entries.Error()));
    }
  } else {
    for (const BoardFileKind& kind : BoardFileKinds) NotePassedOver(folders, kind.fileName, located);
  }
  return located;
}

std::vector<FolderEntry> KindsOfBoardEntries(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<FolderEntry> entries;
  for (const std::string& name : names) {
    if (!BoardKindOf(name)) continue;
    // Through a link, as the file is then opened; one that cannot be told
    // is named by what opening it says.
    const platform::Result<platform::FileIdentity> identity = platform::IdentityOf(JoinPath(folder, name));
    const EntryKind kind = !identity             ? EntryKind::Other
                           : identity->regular   ? EntryKind::Regular
                           : identity->directory ? EntryKind::Folder
                                                 : EntryKind::Other;
    entries.push_back({name, kind});
  }
  return entries;
}

std::string NotAFileProblem(const std::string& path, EntryKind kind) {
  std::string problem;
  const int fd = OpenRegularFile(path, true, problem);
  if (fd < 0) return problem;
  // A file by now: it was replaced since it was looked at.
  (void)platform::CloseFile(fd);
  return path + ": " + NotAFileText(kind);
}

bool ReadBoardFile(const std::string& path, Bytes& bytes, std::string& problem, bool followLink) {
  const int fd = OpenRegularFile(path, followLink, problem);
  if (fd < 0) return false;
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
    problem = path + ": cannot be read" + Reason(error);
    return false;
  }
  bytes.resize(got);
  if (got > MaxBoardFileSize) {
    problem = TooLarge(path);
    return false;
  }
  return true;
}

FolderReading LockForReading(const std::string& folder, const std::vector<std::string>* listed) {
  FolderReading reading;
  int error = 0;
  const auto lock = [&](bool shared) {
    reading.lock = platform::LockFolder(folder, FolderLockSeconds, error, shared);
    if (!reading.lock.Held() && error == EWOULDBLOCK) {
      reading.problems = {folder + ": an import into this folder still runs after " +
                          std::to_string(FolderLockSeconds) + " seconds; nothing was read"};
    }
    return reading.lock.Held();
  };
  // Shared, and under it nothing an import left: no import runs, and none
  // was stopped. Otherwise the lock is taken again, exclusive.
  const auto stopped = [&] { return listed ? HasLeftovers(*listed) || HasJournal(folder) : HasLeftovers(folder); };
  if (!lock(true) || !stopped()) return reading;
  platform::UnlockFolder(reading.lock);
  if (!lock(false)) return reading;
  Recovery recovery = RecoverFolder(folder);
  reading.recovered = std::move(recovery.done);
  reading.problems = std::move(recovery.problems);
  return reading;
}

void Unlock(FolderReading& reading) { platform::UnlockFolder(reading.lock); }

std::vector<std::string> FoldersOf(const LocatedBoard& located) {
  std::vector<std::string> folders;
  for (const std::string& path : located.paths) {
    if (path.empty()) continue;
    // The part before the last separator: "." for a bare name, "/" for
    // one at the root.
    const std::size_t separator = path.find_last_of("/\\");
    const std::string_view folder = separator == std::string::npos ? std::string_view(".")
                                    : separator == 0               ? std::string_view(path).substr(0, 1)
                                                                   : std::string_view(path).substr(0, separator);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.emplace_back(folder);
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::optional<Board> ReadLocatedBoard(const LocatedBoard& located, std::string& problem) {
  Board board;
  for (std::size_t i = 0; i < located.paths.size(); ++i) {
    if (located.paths[i].empty()) continue;
    if (!ReadBoardFile(located.paths[i], board[i].emplace(), problem)) return std::nullopt;
  }
  return board;
}

}  // namespace qbbs

// WriteBoard: a board's files replaced all together or not at all, also
// when the run is stopped at any instant (qbbsconf/store/board_journal.h).
//
// The folder is opened once and locked; from then on every entry is named
// through it, and no link is followed but one that --follow-links lets
// the import replace through. What a stopped import left is finished or
// undone first; then, each step undone when a later one fails:
//   1. every target is checked: absent, or a regular file that --force lets
//      the import replace; a symbolic link only with --follow-links, which
//      replaces the file it leads to, a board file of the same folder, so
//      that the folder's lock and journal cover it. The access kept is
//      that of the file itself, opened without following a link;
//   2. each file is written and synced under its temporary name beside its
//      target, with the access of the file it replaces, and each old file
//      gets its second name (a hard link, or a copy where there are none);
//      the folder is synced;
//   3. every target is checked again, the journal is written, and the
//      temporaries are renamed over their targets, each one checked just
//      before. When a rename fails or a target changed, the journal turns
//      back, and the targets already replaced get their old files back from
//      the second names (a new file is removed again).
// Only when every file is in place, and the folder synced, are the second
// names and the journal removed. Every name holds a whole file throughout,
// so that a report program reading the folder meanwhile sees either the
// old file or the new one.
#include "qbbsconf/store/board_writer.h"

#include <algorithm>
#include <cerrno>

#include "common/cannot_message.h"
#include "common/file_replace.h"
#include "common/locate.h"
#include "common/platform.h"
#include "qbbsconf/store/board_journal.h"
#include "qbbsconf/store/board_reading.h"
#include "qbbsconf/store/stopped_import.h"

namespace qbbs {
namespace {

using platform::FileKind;
using platform::Folder;

constexpr std::string_view Unchanged = "; the board is unchanged";
// How many symbolic links --follow-links goes through to the file replaced.
constexpr int MaxLinksFollowed = 8;

// One file of the board on its way into place.
struct Replacement {
  std::string named;   // the entry of the board file's name: a link, where the target is the file it leads to
  std::string target;  // the entry replaced
  std::optional<platform::EntryInfo> old;  // set when the target exists: the file checked
  std::optional<Bytes> oldBytes;           // what it holds, where it could be read
  bool temporaryMade = false;
  bool secondNameMade = false;
};

// The entry of `listing` that stands for the board file `name`: itself,
// otherwise the first in byte order of that name in any letter case.
std::string MatchedEntry(std::vector<std::string> listing, std::string_view name) {
  if (std::find(listing.begin(), listing.end(), name) != listing.end()) return std::string(name);
  std::sort(listing.begin(), listing.end());
  for (const std::string& entry : listing) {
    if (IsBoardFileName(entry) && SameNameIgnoringCase(entry, name)) return entry;
  }
  return std::string(name);
}

// "DIR/LINK: a symbolic link to FILE", FILE as the system resolves it; the
// path is resolved for the message alone.
std::string LinkNamed(const Folder& folder, const std::string& link) {
  const std::string leadsTo = platform::ResolvedPath(folder, link);
  return EntryPath(folder, link) + ": a symbolic link to " + (leadsTo.empty() ? "a file it cannot reach" : leadsTo);
}

// The entry of the folder that the symbolic link `link` leads to, through
// every link on the way, when an import may replace it through the link:
// a board file's name in the folder itself, and `throughLinks` given.
// Otherwise `problem` says why not, naming the link and where it leads.
std::string LinkedFile(const Folder& folder, const std::string& link, bool throughLinks, std::string& problem) {
  std::string current = link;
  for (int followed = 0; followed < MaxLinksFollowed; ++followed) {
    int error = 0;
    const std::optional<std::string> text = platform::LinkText(folder, current, error);
    if (!text) {
      // No link any more: another file was put under its name meanwhile.
      problem = EntryPath(folder, current) + (error == EINVAL || error == ENOENT
                                                  ? ": changed while the import ran; nothing was written"
                                                  : ": cannot be examined" + Reason(error));
      return "";
    }
    const std::size_t separator = text->find_last_of("/\\");
    if (separator != std::string::npos &&
        !platform::IsSameFolder(folder, separator == 0 ? text->substr(0, 1) : text->substr(0, separator))) {
      problem = LinkNamed(folder, link) + ", in another folder; an import replaces files of " + folder.Shown() +
                " alone; nothing was written";
      return "";
    }
    current = separator == std::string::npos ? *text : text->substr(separator + 1);
    const std::optional<platform::EntryInfo> info = platform::InfoAt(folder, current, false, error);
    if (!info || info->kind != FileKind::Link) break;
  }
  if (!IsBoardFileName(current)) {
    problem =
        LinkNamed(folder, link) + ", no board file's name; an import replaces only board files; nothing was written";
  } else if (!throughLinks) {
    problem = LinkNamed(folder, link) + "; give --follow-links to replace the file it points to; nothing was written";
  }
  return problem.empty() ? current : "";
}

// The target of the board file `name`, checked; `problem` set when it may
// not be replaced.
std::optional<Replacement> CheckedTarget(const Folder& folder, const std::vector<std::string>& listing,
                                         std::string_view name, const Replacing& replacing, std::string& problem) {
  Replacement file;
  file.named = file.target = MatchedEntry(listing, name);
  const std::string shown = EntryPath(folder, file.named);
  int error = 0;
  const std::optional<platform::EntryInfo> followed = platform::InfoAt(folder, file.named, true, error);
  const std::optional<platform::EntryInfo> itself =
      followed ? platform::InfoAt(folder, file.named, false, error) : std::nullopt;
  if (!itself) {
    problem = shown + ": cannot be examined" + Reason(error);
    return std::nullopt;
  }
  if (followed->kind == FileKind::Absent) return file;
  if (followed->kind != FileKind::Regular) {
    problem = shown + ": " + std::string(platform::KindName(followed->kind)) +
              ", not a regular file; an import replaces only regular files";
    return std::nullopt;
  }
  if (itself->kind == FileKind::Link) {
    file.target = LinkedFile(folder, file.named, replacing.throughLinks, problem);
    if (!problem.empty()) return std::nullopt;
  }
  if (!replacing.existing) {
    problem = shown + ": exists; give --force to replace it";
    return std::nullopt;
  }
  // The access kept is that of the file opened here, no link followed:
  // the file that the rename replaces.
  FileKind kind = FileKind::Unknown;
  platform::EntryInfo old;
  const int fd = platform::OpenEntry(folder, file.target, false, kind, error, &old);
  if (fd < 0) {
    problem = EntryPath(folder, file.target) + (error != 0 ? ": cannot be examined" + Reason(error)
                                                           : ": changed while the import ran; nothing was written");
    return std::nullopt;
  }
  // Its bytes tell whether it changes at all; one larger than any board
  // file is replaced all the same.
  std::string unread;
  if (!ReadOpenBoardFile(fd, EntryPath(folder, file.target), file.oldBytes.emplace(), unread)) file.oldBytes.reset();
  file.old = old;
  return file;
}

// Two of `files` that are one file, which two links lead to, or a link
// and the file itself: one file cannot take two files' bytes.
std::optional<std::string> SameFileTwice(const Folder& folder, const std::vector<Replacement>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (files[i].target == files[j].target) {
        return EntryPath(folder, files[i].target) + ": both " + EntryPath(folder, files[i].named) + " and " +
               EntryPath(folder, files[j].named) + " lead to it, and it can hold only one of them; nothing was written";
      }
    }
  }
  return std::nullopt;
}

// Writes `content` to the target's temporary, a new file with the access
// of the file it replaces.
bool WriteTemporary(const Folder& folder, Replacement& file, const Bytes& content, std::string& problem) {
  const std::string name = TemporaryOf(file.target);
  int error = 0;
  const int fd = platform::CreateEntry(folder, name, file.old ? file.old->access : platform::NewFileAccess(), error);
  if (fd < 0) {
    problem = EntryPath(folder, name) + ": cannot be created" + Reason(error);
    return false;
  }
  file.temporaryMade = true;
  const bool written =
      platform::WriteAll(fd, {reinterpret_cast<const char*>(content.data()), content.size()}) && platform::SyncFile(fd);
  const int writeError = errno;
  const platform::Status closed = platform::CloseFile(fd);
  if (written && closed) return true;
  problem = EntryPath(folder, name) + ": cannot be written" + Reason(written ? closed.Error() : writeError);
  return false;
}

// The problem of a target that is no longer the file checked (or, where
// there was none, no longer absent).
std::optional<std::string> ChangedTarget(const Folder& folder, const Replacement& file) {
  int error = 0;
  const std::optional<platform::EntryInfo> now = platform::InfoAt(folder, file.target, false, error);
  const bool same =
      now && (file.old ? now->kind == FileKind::Regular && now->SameFileAs(*file.old) : now->kind == FileKind::Absent);
  if (same) return std::nullopt;
  return EntryPath(folder, file.target) + ": changed while the import ran; nothing was written";
}

// Gives the old file its second name, which must then be the file checked.
bool KeepOld(const Folder& folder, Replacement& file, std::string& problem) {
  const std::string name = SecondNameOf(file.target);
  int error = 0;
  if (!platform::KeepUnderSecondName(folder, file.target, name, error)) {
    // A target gone since it was checked was moved away meanwhile.
    problem = error == ENOENT
                  ? EntryPath(folder, file.target) + ": changed while the import ran; nothing was written"
                  : EntryPath(folder, name) + ": cannot keep the old file" + Reason(error) + std::string(Unchanged);
    return false;
  }
  file.secondNameMade = true;
  const std::optional<platform::EntryInfo> kept = platform::InfoAt(folder, name, false, error);
  if (kept && kept->kind == FileKind::Regular && kept->SameFileAs(*file.old)) return true;
  problem = EntryPath(folder, file.target) + ": changed while the import ran; nothing was written";
  return false;
}

void RemoveWritten(const Folder& folder, const std::vector<Replacement>& files) {
  for (const Replacement& file : files) {
    int ignored = 0;
    if (file.temporaryMade) platform::RemoveEntry(folder, TemporaryOf(file.target), ignored);
    if (file.secondNameMade) platform::RemoveEntry(folder, SecondNameOf(file.target), ignored);
  }
}

// The checked targets of every file of `board`, or the problems of those
// that may not be replaced.
std::vector<std::string> CheckTargets(const Folder& folder, const Board& board, const Replacing& replacing,
                                      std::vector<Replacement>& files, std::vector<const Bytes*>& contents) {
  const platform::Result<std::vector<std::string>> listing = platform::ListEntries(folder);
  if (!listing) return {folder.Shown() + ": cannot be listed" + Reason(listing.Error()) + "; nothing was written"};
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < board.size(); ++i) {
    if (!board[i]) continue;
    std::string problem;
    if (std::optional<Replacement> file =
            CheckedTarget(folder, *listing, BoardFileKinds[i].fileName, replacing, problem)) {
      files.push_back(std::move(*file));
      contents.push_back(&*board[i]);
    } else {
      problems.push_back(problem);
    }
  }
  if (problems.empty()) {
    if (std::optional<std::string> twice = SameFileTwice(folder, files)) problems.push_back(*twice);
  }
  // A file that holds its new bytes already is left as it is: its name,
  // times and access stay.
  for (std::size_t i = files.size(); problems.empty() && i-- > 0;) {
    if (!files[i].oldBytes || *files[i].oldBytes != *contents[i]) continue;
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
    contents.erase(contents.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return problems;
}

// Every temporary written and every old file kept under its second name,
// the folder synced, and every target still the one checked; false, with
// `problem` set and all of it removed again, when not.
bool PrepareFiles(const Folder& folder, std::vector<Replacement>& files, const std::vector<const Bytes*>& contents,
                  std::string& problem) {
  // All temporaries before any second name, which changes the old file's
  // link count: a temporary that fails leaves the folder as it was.
  bool ready = true;
  for (std::size_t i = 0; ready && i < files.size(); ++i) {
    ready = WriteTemporary(folder, files[i], *contents[i], problem);
    if (!ready) problem += std::string(Unchanged);
  }
  for (std::size_t i = 0; ready && i < files.size(); ++i) {
    if (files[i].old) ready = KeepOld(folder, files[i], problem);
  }
  // The temporaries' and second names' names reach the disk before the
  // journal that names them.
  int error = 0;
  if (ready && !platform::SyncFolder(folder, error)) {
    problem = folder.Shown() + ": cannot be synced" + Reason(error) + std::string(Unchanged);
    ready = false;
  }
  for (std::size_t i = 0; ready && i < files.size(); ++i) {
    if (std::optional<std::string> changed = ChangedTarget(folder, files[i])) {
      problem = *changed;
      ready = false;
    }
  }
  if (!ready) RemoveWritten(folder, files);
  return ready;
}

std::vector<std::string> Replace(const Folder& folder, const Board& board, const Replacing& replacing) {
  std::vector<Replacement> files;
  std::vector<const Bytes*> contents;
  std::vector<std::string> problems = CheckTargets(folder, board, replacing, files, contents);
  if (!problems.empty() || files.empty()) return problems;
  std::string problem;
  if (!PrepareFiles(folder, files, contents, problem)) return {problem};
  Journal journal;
  for (const Replacement& file : files) journal.entries.push_back({file.target, file.old.has_value()});
  if (!WriteJournal(folder, JournalWay::Forward, journal.entries, problem)) {
    RemoveWritten(folder, files);
    std::string ignored;
    RemoveJournal(folder, ignored);
    return {problem + std::string(Unchanged)};
  }
  const auto unchanged = [&](const JournalEntry& entry) {
    const auto file =
        std::find_if(files.begin(), files.end(), [&](const Replacement& f) { return f.target == entry.name; });
    return ChangedTarget(folder, *file);
  };
  bool changed = false;
  if (!RenameForward(
          folder, journal,
          [&](const JournalEntry& entry) {
            std::optional<std::string> refused = unchanged(entry);
            changed = refused.has_value();
            return refused;
          },
          problem)) {
    std::vector<std::string> notBack = TurnBack(folder, journal);
    if (notBack.empty()) return {changed ? problem : problem + std::string(Unchanged)};
    notBack.insert(notBack.begin(), problem);
    return notBack;
  }
  if (!FinishJournal(folder, journal, problem)) {
    return {problem + "; the board is the new one, and qbbsconf recover " + folder.Shown() + " finishes the import"};
  }
  return {};
}

// `directory` opened and locked for writing; not open, with `problems`
// set, when it cannot be. `failed` is what the problems call it.
Folder OpenLocked(const std::string& directory, std::string_view nothing, std::vector<std::string>& problems) {
  int error = 0;
  Folder folder = platform::OpenFolder(directory, error);
  if (!folder.IsOpen()) {
    problems = {directory + ": cannot be written into" + Reason(error)};
    return folder;
  }
  const std::string seconds = std::to_string(FolderLockSeconds);
  switch (platform::LockFolder(folder, FolderLockSeconds, false, error)) {
    case platform::LockTaken::Held:
      return folder;
    case platform::LockTaken::HeldByReaders:
      problems = {directory + ": in use by another run that reads it, still after " + seconds + " seconds; " +
                  std::string(nothing)};
      break;
    case platform::LockTaken::HeldByWriter:
      problems = {directory + ": another import into this folder still runs after " + seconds + " seconds; " +
                  std::string(nothing)};
      break;
    case platform::LockTaken::Failed:
      problems = {directory + ": cannot be locked" + Reason(error) + "; " + std::string(nothing)};
      break;
  }
  return Folder{};
}

}  // namespace

BoardWritten WriteBoard(const std::string& directory, const Board& board, const Replacing& replacing) {
  BoardWritten written;
  const Folder folder = OpenLocked(directory, "nothing was written", written.problems);
  if (!folder.IsOpen()) return written;
  Recovery recovery = RecoverFolder(folder);
  written.recovered = std::move(recovery.lines);
  written.problems = recovery.problems.empty() ? Replace(folder, board, replacing) : std::move(recovery.problems);
  return written;
}

BoardWritten RecoverBoard(const std::string& directory) {
  BoardWritten written;
  const Folder folder = OpenLocked(directory, "nothing was changed", written.problems);
  if (!folder.IsOpen()) return written;
  Recovery recovery = RecoverFolder(folder);
  written.recovered = std::move(recovery.lines);
  written.problems = std::move(recovery.problems);
  if (!recovery.changed && written.problems.empty()) {
    written.recovered = {directory + ": no stopped import to finish or undo; nothing was changed"};
  }
  return written;
}

}  // namespace qbbs

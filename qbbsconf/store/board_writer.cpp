// WriteBoard: a board's files replaced all together or not at all, also
// when the run is stopped at any instant (qbbsconf/store/board_journal.h).
//
// Under the folder's lock, what a stopped import left is finished or undone
// first; then, each step undone when a later one fails:
//   1. every target is checked: absent, or a regular file that --force lets
//      the import replace; a symbolic link only with --follow-links, which
//      replaces the file it leads to, a board file of the same folder, so
//      that the folder's lock and journal cover it;
//   2. each file is written and synced under its temporary name beside its
//      target, with the access of the file it replaces, and each old file
//      gets its second name (a hard link, or a copy where there are none);
//      the folder is synced;
//   3. the journal is written, and the temporaries are renamed over their
//      targets. When a rename fails, the journal turns back, and the targets
//      already replaced get their old files back from the second names (a
//      new file is removed again).
// Only when every file is in place, and the folder synced, are the second
// names and the journal removed. Every name holds a whole file throughout,
// so that a report program reading the folder meanwhile sees either the
// old file or the new one.
#include "qbbsconf/store/board_writer.h"

#include <filesystem>
#include <functional>
#include <span>
#include <system_error>

#include "common/cannot_message.h"
#include "common/file_replace.h"
#include "common/locate.h"
#include "common/platform.h"
#include "qbbsconf/store/board_journal.h"
#include "qbbsconf/store/board_reading.h"

namespace qbbs {
namespace {

using platform::FileKind;

constexpr std::string_view Unchanged = "; the board is unchanged";

// The last part of `path`, the name of a file in its folder.
std::string BaseName(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// One file of the board on its way into place.
struct Replacement {
  std::string named;  // as the folder names it: a link, where the target is the file it leads to
  std::string target;
  std::optional<platform::FileAccess> oldAccess;  // set when the target exists
  std::string temporary;
  std::string keptOld;  // the old file's second name
};

// Writes `content` to the target's temporary, a new file.
bool WriteTemporary(Replacement& file, const Bytes& content, std::string& problem) {
  const std::string path = file.target + std::string(TemporarySuffix);
  int error = 0;
  const int fd = platform::CreateFileLike(path, file.oldAccess, error);
  if (fd < 0) {
    problem = path + ": cannot be created" + Reason(error);
    return false;
  }
  file.temporary = path;
  const bool written =
      platform::WriteAll(fd, {reinterpret_cast<const char*>(content.data()), content.size()}) && platform::SyncFile(fd);
  const int writeError = errno;
  const platform::Status closed = platform::CloseFile(fd);
  if (written && closed) return true;
  problem = path + ": cannot be written" + Reason(written ? closed.Error() : writeError);
  return false;
}

bool KeepOld(Replacement& file, std::string& problem) {
  const std::string path = file.target + std::string(SecondNameSuffix);
  int error = 0;
  if (!platform::KeepUnderSecondName(file.target, path, error)) {
    problem = path + ": cannot keep the old file" + Reason(error);
    return false;
  }
  file.keptOld = path;
  return true;
}

// The file that the symbolic link `link` in `directory` leads to, through
// every link on the way, when an import may replace it through the link:
// a board file's name in `directory` itself, and `throughLinks` given.
// Otherwise `problem` says why not, naming the link and where it leads.
std::string LinkedFile(const std::string& directory, const std::string& link, bool throughLinks, std::string& problem) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path leadsTo = fs::canonical(fs::path(link), error);
  fs::path folder;
  if (!error) folder = fs::canonical(fs::path(directory), error);
  if (error) {
    problem = link + ": cannot be examined (" + error.message() + ")";
    return "";
  }
  const std::string named = link + ": a symbolic link to " + leadsTo.string();
  if (leadsTo.parent_path() != folder) {
    problem = named + ", in another folder; an import replaces files of " + directory + " alone; nothing was written";
  } else if (!IsBoardFileName(leadsTo.filename().string())) {
    problem = named + ", no board file's name; an import replaces only board files; nothing was written";
  } else if (!throughLinks) {
    problem = named + "; give --follow-links to replace the file it points to; nothing was written";
  }
  return problem.empty() ? JoinPath(directory, leadsTo.filename().string()) : "";
}

bool IsSymbolicLink(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

// The target of `name` in `directory`, checked; `problem` set when it may
// not be replaced.
std::optional<Replacement> CheckedTarget(const std::string& directory, std::string_view name,
                                         const Replacing& replacing, std::string& problem) {
  const std::string found = ConfigFileIn(directory, name, problem);
  if (!problem.empty()) return std::nullopt;
  Replacement file;
  file.target = found.empty() ? JoinPath(directory, name) : found;
  file.named = file.target;
  int error = 0;
  const FileKind kind = platform::KindOf(file.target, error);
  if (kind == FileKind::Absent) return file;
  std::string replaced = file.target;
  if (kind == FileKind::Unknown) {
    problem = file.target + ": cannot be examined" + Reason(error);
  } else if (kind != FileKind::Regular) {
    problem = file.target + ": " + std::string(platform::KindName(kind)) +
              ", not a regular file; an import replaces only regular files";
  } else if (IsSymbolicLink(file.target)) {
    replaced = LinkedFile(directory, file.target, replacing.throughLinks, problem);
  }
  if (!problem.empty()) return std::nullopt;
  if (!replacing.existing) {
    problem = file.target + ": exists; give --force to replace it";
  } else if (file.oldAccess = platform::AccessOf(replaced, error); !file.oldAccess) {
    problem = replaced + ": cannot be examined" + Reason(error);
  }
  if (!problem.empty()) return std::nullopt;
  file.target = replaced;
  return file;
}

// Two of `files` that are one file, which two links lead to, or a link
// and the file itself: one file cannot take two files' bytes.
std::optional<std::string> SameFileTwice(const std::vector<Replacement>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (files[i].target == files[j].target) {
        return files[i].target + ": both " + files[i].named + " and " + files[j].named +
               " lead to it, and it can hold only one of them; nothing was written";
      }
    }
  }
  return std::nullopt;
}

void RemoveQuietly(const std::string& path) {
  int ignored = 0;
  if (!path.empty()) platform::RemoveEntry(path, ignored);
}

// Puts back the old file of each of `files` replaced so far, the first
// `replaced` of them; returns the problems of those that cannot be.
std::vector<std::string> PutBack(std::vector<Replacement>& files, std::size_t replaced) {
  std::vector<std::string> problems;
  for (std::size_t i = replaced; i-- > 0;) {
    Replacement& file = files[i];
    int error = 0;
    const bool back = file.oldAccess ? platform::RenameOver(file.keptOld, file.target, error)
                                     : platform::RemoveEntry(file.target, error);
    if (back) {
      file.keptOld.clear();
    } else if (file.oldAccess) {
      problems.push_back(file.target + ": the old file cannot be put back" + Reason(error) + "; it is kept as " +
                         file.keptOld);
    } else {
      problems.push_back(file.target + ": the new file cannot be removed again" + Reason(error));
    }
  }
  return problems;
}

std::vector<std::string> Replace(const std::string& directory, const Board& board, const Replacing& replacing) {
  std::vector<Replacement> files;
  std::vector<const Bytes*> contents;
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < board.size(); ++i) {
    if (!board[i]) continue;
    std::string problem;
    if (std::optional<Replacement> file = CheckedTarget(directory, BoardFileKinds[i].fileName, replacing, problem)) {
      files.push_back(std::move(*file));
      contents.push_back(&*board[i]);
    } else {
      problems.push_back(problem);
    }
  }
  if (problems.empty()) {
    if (std::optional<std::string> twice = SameFileTwice(files)) problems.push_back(*twice);
  }
  if (!problems.empty()) return problems;

  auto removeLeftovers = [&] {
    for (Replacement& file : files) {
      RemoveQuietly(file.temporary);
      RemoveQuietly(file.keptOld);
    }
  };
  // All temporaries before any second name, which changes the old file's
  // link count: a temporary that fails leaves the folder as it was.
  std::string problem;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!WriteTemporary(files[i], *contents[i], problem)) {
      removeLeftovers();
      return {problem + std::string(Unchanged)};
    }
  }
  for (Replacement& file : files) {
    if (file.oldAccess && !KeepOld(file, problem)) {
      removeLeftovers();
      return {problem + std::string(Unchanged)};
    }
  }
  // The temporaries' and second names' names reach the disk before the
  // journal that names them.
  int error = 0;
  std::vector<JournalEntry> entries;
  for (const Replacement& file : files) entries.push_back({BaseName(file.target), file.oldAccess.has_value()});
  if (!platform::SyncFolder(directory, error)) {
    removeLeftovers();
    return {directory + ": cannot be synced" + Reason(error) + std::string(Unchanged)};
  }
  if (!WriteJournal(directory, JournalWay::Forward, entries, problem)) {
    removeLeftovers();
    std::string ignored;
    RemoveJournal(directory, ignored);
    return {problem + std::string(Unchanged)};
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (platform::RenameOver(files[i].temporary, files[i].target, error)) {
      files[i].temporary.clear();
      continue;
    }
    // Back from here on, also for a run that finds the journal after this
    // one was stopped.
    const std::string failed = files[i].target + ": cannot be replaced" + Reason(error);
    if (!WriteJournal(directory, JournalWay::Back, entries, problem)) return {failed, problem};
    std::vector<std::string> notBack = PutBack(files, i);
    if (notBack.empty()) {
      removeLeftovers();
      if (!RemoveJournal(directory, problem)) return {failed, problem};
      return {failed + std::string(Unchanged)};
    }
    notBack.insert(notBack.begin(), failed + "; the files written before it are in place and could not all be undone");
    notBack.push_back(directory + ": the next import into it, or export of it, puts the old files back");
    return notBack;
  }
  // The new names reach the disk before the old files' second names go.
  if (!platform::SyncFolder(directory, error)) {
    return {directory + ": cannot be synced" + Reason(error) +
            "; the board is the new one, and the next run into it or of it finishes the import"};
  }
  for (Replacement& file : files) {
    if (file.keptOld.empty() || platform::RemoveEntry(file.keptOld, error)) continue;
    problems.push_back(file.keptOld + ": the old file's second name cannot be removed" + Reason(error) +
                       "; the board is the new one");
  }
  if (problems.empty() && !RemoveJournal(directory, problem)) problems.push_back(problem);
  return problems;
}

}  // namespace

BoardWritten WriteBoard(const std::string& directory, const Board& board, const Replacing& replacing) {
  BoardWritten written;
  int error = 0;
  const FileKind kind = platform::KindOf(directory, error);
  if (kind != FileKind::Folder) {
    if (kind == FileKind::Absent || kind == FileKind::BrokenLink) error = ENOENT;
    if (kind != FileKind::Unknown && error == 0) error = ENOTDIR;
    written.problems = {directory + ": cannot be written into" + Reason(error)};
    return written;
  }
  platform::FolderLock lock = platform::LockFolder(directory, FolderLockSeconds, error);
  if (!lock.Held() && error == EWOULDBLOCK) {
    written.problems = {directory + ": another import into this folder still runs after " +
                        std::to_string(FolderLockSeconds) + " seconds; nothing was written"};
    return written;
  }
  if (!lock.Held()) {
    written.problems = {directory + ": cannot be locked" + Reason(error) + "; nothing was written"};
    return written;
  }
  Recovery recovery = RecoverFolder(directory);
  written.recovered = std::move(recovery.done);
  written.problems = recovery.problems.empty() ? Replace(directory, board, replacing) : std::move(recovery.problems);
  platform::UnlockFolder(lock);
  return written;
}

}  // namespace qbbs

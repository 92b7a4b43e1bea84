// WriteBoard: a board's files replaced all together or not at all.
//
// Under the folder's lock, in three steps, each undone when a later one
// fails:
//   1. every target is checked: absent, or a regular file that --force lets
//      the import replace;
//   2. each file is written and synced under a temporary name beside its
//      target, with the access of the file it replaces, and each old file
//      gets a second name (a hard link, or a copy where there are none);
//   3. the temporaries are renamed over their targets. When a rename fails,
//      the targets already replaced get their old files back from the
//      second names (a new file is removed again).
// Only when every file is in place are the second names removed. Every
// name holds a whole file throughout, so that a report program reading the
// folder meanwhile sees either the old file or the new one.
#include "qbbsconf/store/board_writer.h"

#include <functional>
#include <span>

#include "common/file_replace.h"
#include "common/locate.h"
#include "common/platform.h"
#include "qbbsconf/store/board_reading.h"

namespace qbbs {
namespace {

using platform::FileKind;

std::string Reason(int error) { return " (" + platform::ErrorText(error) + ")"; }

constexpr std::string_view Unchanged = "; the board is unchanged";

// One file of the board on its way into place.
struct Replacement {
  std::string target;
  std::optional<platform::FileAccess> oldAccess;  // set when the target exists
  std::string temporary;
  std::string keptOld;  // the old file's second name
};

// The first free name of the form TARGET.qbbsconf-N on which `make`
// succeeds; `make` fails with EEXIST for a name that is taken. Sets
// `problem` when there is none.
std::string FreeNameBeside(const std::string& target, const std::function<bool(const std::string&, int&)>& make,
                           std::string_view what, std::string& problem) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = target + ".qbbsconf-" + std::to_string(attempt);
    int error = 0;
    if (make(path, error)) return path;
    if (error == EEXIST) continue;
    problem = path + ": " + std::string(what) + Reason(error);
    return "";
  }
  problem = target + ": no free temporary name beside it";
  return "";
}

// Writes `content` to a new file beside the target.
bool WriteTemporary(Replacement& file, const Bytes& content, std::string& problem) {
  std::string writeProblem;
  file.temporary = FreeNameBeside(
      file.target,
      [&](const std::string& path, int& error) {
        const int fd = platform::CreateFileLike(path, file.oldAccess, error);
        if (fd < 0) return false;
        const bool written = platform::WriteAll(fd, {reinterpret_cast<const char*>(content.data()), content.size()}) &&
                             platform::SyncFile(fd);
        const int writeError = errno;
        const platform::Status closed = platform::CloseFile(fd);
        if (written && closed) return true;
        writeProblem = path + ": cannot be written" + Reason(written ? closed.Error() : writeError);
        int ignored = 0;
        platform::RemoveEntry(path, ignored);
        return false;
      },
      "cannot be created", problem);
  if (!writeProblem.empty()) problem = writeProblem;
  return !file.temporary.empty();
}

bool KeepOld(Replacement& file, std::string& problem) {
  file.keptOld = FreeNameBeside(
      file.target,
      [&](const std::string& path, int& error) { return platform::KeepUnderSecondName(file.target, path, error); },
      "cannot keep the old file", problem);
  return !file.keptOld.empty();
}

// The target of `name` in `directory`, checked; `problem` set when it may
// not be replaced.
std::optional<Replacement> CheckedTarget(const std::string& directory, std::string_view name, bool force,
                                         std::string& problem) {
  const std::string found = ConfigFileIn(directory, name, problem);
  if (!problem.empty()) return std::nullopt;
  Replacement file;
  file.target = found.empty() ? JoinPath(directory, name) : found;
  int error = 0;
  const FileKind kind = platform::KindOf(file.target, error);
  if (kind == FileKind::Absent) return file;
  if (kind == FileKind::Unknown) {
    problem = file.target + ": cannot be examined" + Reason(error);
  } else if (kind != FileKind::Regular) {
    problem = file.target + ": " + std::string(platform::KindName(kind)) +
              ", not a regular file; an import replaces only regular files";
  } else if (!force) {
    problem = file.target + ": exists; give --force to replace it";
  } else if (file.oldAccess = platform::AccessOf(file.target, error); !file.oldAccess) {
    problem = file.target + ": cannot be examined" + Reason(error);
  }
  if (!problem.empty()) return std::nullopt;
  return file;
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
      file.keptOld.clear();
    } else {
      problems.push_back(file.target + ": the new file cannot be removed again" + Reason(error));
    }
  }
  return problems;
}

std::vector<std::string> Replace(const std::string& directory, const Board& board, bool force) {
  std::vector<Replacement> files;
  std::vector<const Bytes*> contents;
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < board.size(); ++i) {
    if (!board[i]) continue;
    std::string problem;
    if (std::optional<Replacement> file = CheckedTarget(directory, BoardFileKinds[i].fileName, force, problem)) {
      files.push_back(std::move(*file));
      contents.push_back(&*board[i]);
    } else {
      problems.push_back(problem);
    }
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
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string problem;
    if (!WriteTemporary(files[i], *contents[i], problem)) {
      removeLeftovers();
      return {problem + std::string(Unchanged)};
    }
  }
  for (Replacement& file : files) {
    std::string problem;
    if (file.oldAccess && !KeepOld(file, problem)) {
      removeLeftovers();
      return {problem + std::string(Unchanged)};
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    int error = 0;
    if (platform::RenameOver(files[i].temporary, files[i].target, error)) {
      files[i].temporary.clear();
      continue;
    }
    const std::string failed = files[i].target + ": cannot be replaced" + Reason(error);
    std::vector<std::string> notBack = PutBack(files, i);
    removeLeftovers();
    if (notBack.empty()) return {failed + std::string(Unchanged)};
    notBack.insert(notBack.begin(), failed + "; the files written before it are in place and could not all be undone");
    return notBack;
  }
  int error = 0;
  if (!platform::SyncFolder(directory, error)) problems.push_back(directory + ": cannot be synced" + Reason(error));
  for (Replacement& file : files) {
    if (file.keptOld.empty() || platform::RemoveEntry(file.keptOld, error)) continue;
    problems.push_back(file.keptOld + ": the old file's second name cannot be removed" + Reason(error) +
                       "; the board is the new one");
  }
  return problems;
}

}  // namespace

std::vector<std::string> WriteBoard(const std::string& directory, const Board& board, bool force) {
  int error = 0;
  const FileKind kind = platform::KindOf(directory, error);
  if (kind != FileKind::Folder) {
    if (kind == FileKind::Absent || kind == FileKind::BrokenLink) error = ENOENT;
    if (kind != FileKind::Unknown && error == 0) error = ENOTDIR;
    return {directory + ": cannot be written into" + Reason(error)};
  }
  platform::FolderLock lock = platform::LockFolder(directory, FolderLockSeconds, error);
  if (!lock.Held() && error == EWOULDBLOCK) {
    return {directory + ": another import into this folder still runs after " + std::to_string(FolderLockSeconds) +
            " seconds; nothing was written"};
  }
  if (!lock.Held()) return {directory + ": cannot be locked" + Reason(error) + "; nothing was written"};
  std::vector<std::string> problems = Replace(directory, board, force);
  platform::UnlockFolder(lock);
  return problems;
}

}  // namespace qbbs

#include "qbbsconf/board_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/locate.h"
#include "common/platform.h"
#include "common/regular_file.h"

namespace qbbs {
namespace {

std::string Reason(int error) { return " (" + platform::ErrorText(error) + ")"; }

std::string TooLarge(const std::string& path) {
  return path + ": larger than " + std::to_string(MaxBoardFileSize) + " bytes";
}

// Opens the regular file at `path` for reading without waiting on it; -1,
// with `problem` set, when it is of another kind or cannot be opened.
int OpenBoardFile(const std::string& path, std::string& problem) {
  platform::FileKind kind = platform::FileKind::Unknown;
  int error = 0;
  const int fd = platform::OpenRegularFile(path, kind, error);
  if (fd < 0 && error == 0) {
    problem = path + ": " + std::string(platform::KindName(kind)) + ", not a regular file";
  } else if (fd < 0) {
    problem = path + ": cannot be read" + Reason(error);
  }
  return fd;
}

// Whether the file at `path` can be read and is no larger than
// MaxBoardFileSize; false, with `problem` set, when not.
bool CheckBoardFile(const std::string& path, std::string& problem) {
  const int fd = OpenBoardFile(path, problem);
  if (fd < 0) return false;
  platform::CloseFile(fd);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    problem = path + ": cannot be read (" + error.message() + ")";
  } else if (size > MaxBoardFileSize) {
    problem = TooLarge(path);
  }
  return problem.empty();
}

// Where the report programs find `name`: the current directory first, then
// QUICKBBS, a file counting only where it opens for reading and writing
// and is no folder. Empty when it is in neither place.
std::string FindConfigFile(std::string_view name, std::string& problem) {
  for (const std::string& directory : {std::string(), QuickbbsDirectory(platform::EnvironmentValue("QUICKBBS"))}) {
    const std::string path = ConfigFileIn(directory, name, problem);
    if (!problem.empty()) return "";
    if (path.empty()) continue;
    int error = 0;
    if (platform::KindOf(path, error) == platform::FileKind::Folder) continue;
    if (platform::MayReadAndWrite(path, error)) return path;
    if (platform::ResourceErrorNumber(error) != 0) {
      problem = path + ": cannot be opened" + Reason(error);
      return "";
    }
  }
  return "";
}

}  // namespace

std::string ConfigFileIn(const std::string& directory, std::string_view name, std::string& problem) {
  const std::string exact = JoinPath(directory, name);
  // The exact name is taken by whatever entry holds it, as the report
  // programs take it.
  if (platform::EntryExists(exact)) return exact;
  if constexpr (platform::NamesIgnoreCase) return "";
  std::vector<std::string> entries;
  int error = 0;
  if (!platform::ListFolder(directory, entries, error)) {
    if (platform::ResourceErrorNumber(error) != 0) {
      problem = (directory.empty() ? std::string("the current directory") : directory) +
                ": cannot be listed" + Reason(error);
    }
    return "";
  }
  const std::string* first = nullptr;
  for (const std::string& entry : entries) {
    if (SameNameIgnoringCase(entry, name) && (!first || entry < *first)) first = &entry;
  }
  return first ? JoinPath(directory, *first) : "";
}

LocatedBoard LocateBoard(const std::optional<std::string>& directory) {
  LocatedBoard located;
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    const std::string_view name = BoardFileKinds[i].fileName;
    std::string problem;
    const std::string path = directory ? ConfigFileIn(*directory, name, problem) : FindConfigFile(name, problem);
    if (problem.empty() && !path.empty() && CheckBoardFile(path, problem)) located.paths[i] = path;
    // A folder that cannot be listed is named once, not once for each file.
    if (!problem.empty() &&
        std::find(located.problems.begin(), located.problems.end(), problem) == located.problems.end()) {
      located.problems.push_back(problem);
    }
  }
  return located;
}

bool ReadBoardFile(const std::string& path, Bytes& bytes, std::string& problem) {
  const int fd = OpenBoardFile(path, problem);
  if (fd < 0) return false;
  // Straight into `bytes`, one byte past the limit telling that there is
  // more; a read that fails sets errno, the end of the file does not.
  bytes.resize(MaxBoardFileSize + 1);
  errno = 0;
  const std::size_t got = platform::ReadAt(fd, 0, bytes);
  const int error = errno;
  platform::CloseFile(fd);
  if (got < bytes.size() && error != 0) {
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

}  // namespace qbbs

#include "qbbsconf/board_files.h"

#include <algorithm>

#include "common/locate.h"
#include "common/platform.h"
#include "common/regular_file.h"

namespace qbbs {
namespace {

std::string Reason(int error) { return " (" + platform::ErrorText(error) + ")"; }

// The bytes of the regular file at `path`, at most MaxBoardFileSize of them.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path, std::string& problem) {
  platform::FileKind kind = platform::FileKind::Unknown;
  int error = 0;
  const int fd = platform::OpenRegularFile(path, kind, error);
  if (fd < 0 && error == 0) {
    problem = path + ": " + std::string(platform::KindName(kind)) + ", not a regular file";
    return std::nullopt;
  }
  if (fd < 0) {
    problem = path + ": cannot be read" + Reason(error);
    return std::nullopt;
  }
  bool tooLarge = false;
  const std::optional<std::string> bytes = platform::ReadUpTo(fd, MaxBoardFileSize, tooLarge, error);
  platform::CloseFile(fd);
  if (!bytes) {
    problem = path + ": cannot be read" + Reason(error);
    return std::nullopt;
  }
  if (tooLarge) {
    problem = path + ": larger than " + std::to_string(MaxBoardFileSize) + " bytes";
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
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

FoundBoard ReadBoard(const std::optional<std::string>& directory) {
  FoundBoard found;
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    const std::string_view name = BoardFileKinds[i].fileName;
    std::string problem;
    const std::string path = directory ? ConfigFileIn(*directory, name, problem) : FindConfigFile(name, problem);
    if (problem.empty() && !path.empty()) found.board[i] = ReadFile(path, problem);
    // A folder that cannot be listed is named once, not once for each file.
    if (!problem.empty() && std::find(found.problems.begin(), found.problems.end(), problem) == found.problems.end()) {
      found.problems.push_back(problem);
    }
  }
  return found;
}

}  // namespace qbbs

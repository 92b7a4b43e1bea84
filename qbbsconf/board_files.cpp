#include "qbbsconf/board_files.h"

#include <algorithm>

#include "common/cannot_message.h"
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
  (void)platform::CloseFile(fd);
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

}  // namespace

std::string ConfigFileIn(const std::string& directory, std::string_view name, std::string& problem) {
  FolderEntries folder(directory);
  return MatchIn(folder, name, problem);
}

FoundBoard ReadBoard(const std::optional<std::string>& directory) {
  FoundBoard found;
  std::optional<FolderEntries> given;
  if (directory) given.emplace(*directory);
  SearchFolders folders;
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    const std::string_view name = BoardFileKinds[i].fileName;
    std::string problem;
    const std::string path = LookUp(given, folders, name, problem);
    if (problem.empty() && !path.empty()) found.board[i] = ReadFile(path, problem);
    // A folder that cannot be listed is named once, not once for each file.
    if (!problem.empty() && std::find(found.problems.begin(), found.problems.end(), problem) == found.problems.end()) {
      found.problems.push_back(problem);
    }
  }
  return found;
}

}  // namespace qbbs

#include "qbbsconf/board_files.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/cannot_message.h"
#include "common/locate.h"
#include "common/platform.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;

// The bytes of the file at `path`, at most MaxBoardFileSize of them.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(MaxBoardFileSize + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in && !in.eof()) {
    problem = path + ": cannot be read";
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > MaxBoardFileSize) {
    problem = path + ": larger than " + std::to_string(MaxBoardFileSize) + " bytes";
    return std::nullopt;
  }
  return bytes;
}

std::string SystemError() { return platform::ErrorText(errno); }

// Writes `bytes` to a new file beside `target`; the temporary file's path,
// or nothing with `problem` set.
std::optional<std::string> WriteTemporary(const std::string& target, const std::vector<std::uint8_t>& bytes,
                                          std::string& problem) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = target + ".qbbsconf-" + std::to_string(attempt);
    const int fd = platform::CreateNewFile(path);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      problem = path + ": cannot be created (" + SystemError() + ")";
      return std::nullopt;
    }
    const bool written = platform::WriteAll(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}) &&
                         platform::SyncFile(fd);
    const std::string writeError = written ? "" : SystemError();
    const bool closed = static_cast<bool>(platform::CloseFile(fd));
    if (written && closed) return path;
    problem = path + ": cannot be written (" + (written ? SystemError() : writeError) + ")";
    platform::RemoveFile(path);
    return std::nullopt;
  }
  problem = target + ": no free temporary name beside it";
  return std::nullopt;
}

}  // namespace

std::string ConfigFileIn(const std::string& directory, std::string_view name) {
  const std::optional<std::string> entry = MatchFileName(directory, name);
  return entry ? JoinPath(directory, *entry) : "";
}

// The path of `name` in the folder given, or where the report programs
// find it (`folders`); empty when it is in none. A lookup that fails for
// lack of descriptors or memory is a problem, not an absent file.
std::string LookUp(std::optional<FolderEntries>& given, SearchFolders& folders, std::string_view name,
                   std::string& problem) {
  std::optional<LookupFailure> failure;
  std::string path;
  if (given) {
    MatchedName match = MatchFileName(*given, name);
    if (match.name) path = JoinPath(given->Folder(), *match.name);
    failure = std::move(match.failure);
  } else {
    // Closed again at once: it is read by its path.
    FoundFile found = FindConfigFile(folders, name, platform::ConfigSharing::DenyNone);
    if (found.file) path = found.file->Path();
    failure = std::move(found.failure);
  }
  if (failure) {
    problem = CannotMessage(failure->action, failure->path, platform::ErrorText(failure->error),
                            platform::IsTerminal(2));
  }
  return path;
}

FoundBoard ReadBoard(const std::optional<std::string>& directory) {
  FoundBoard found;
  std::optional<FolderEntries> given;
  if (directory) given.emplace(*directory);
  SearchFolders folders;
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    const std::string_view name = BoardFileKinds[i].fileName;
    std::string lookupProblem;
    const std::string path = LookUp(given, folders, name, lookupProblem);
    if (!lookupProblem.empty()) {
      found.problems.push_back(lookupProblem);
      continue;
    }
    if (path.empty()) continue;
    std::string problem;
    found.board[i] = ReadFile(path, problem);
    if (!problem.empty()) found.problems.push_back(problem);
  }
  return found;
}

std::vector<std::string> WriteBoard(const std::string& directory, const Board& board, bool force) {
  std::error_code error;
  if (!fs::is_directory(directory, error)) return {directory + ": not a directory"};

  std::vector<std::string> problems;
  std::vector<std::string> targets(board.size());
  for (std::size_t i = 0; i < board.size(); ++i) {
    if (!board[i]) continue;
    const std::string_view name = BoardFileKinds[i].fileName;
    // The match is an entry that exists; without one, no entry has the name.
    const std::string found = ConfigFileIn(directory, name);
    targets[i] = found.empty() ? JoinPath(directory, name) : found;
    if (!found.empty() && !force) problems.push_back(targets[i] + ": exists; give --force to replace it");
  }
  if (!problems.empty()) return problems;

  std::vector<std::string> temporaries(board.size());
  auto removeTemporaries = [&] {
    for (const std::string& path : temporaries) {
      if (!path.empty()) platform::RemoveFile(path);
    }
  };
  for (std::size_t i = 0; i < board.size(); ++i) {
    if (!board[i]) continue;
    std::string problem;
    std::optional<std::string> temporary = WriteTemporary(targets[i], *board[i], problem);
    if (!temporary) {
      removeTemporaries();
      return {problem};
    }
    temporaries[i] = *temporary;
  }
  for (std::size_t i = 0; i < board.size(); ++i) {
    if (temporaries[i].empty()) continue;
    if (!platform::MoveIntoPlace(temporaries[i], targets[i])) {
      const std::string problem = targets[i] + ": cannot be replaced (" + SystemError() + ")";
      removeTemporaries();
      return {problem};
    }
    temporaries[i].clear();
  }
  return {};
}

}  // namespace qbbs

#include "qbbsconf/board_files.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/locate.h"
#include "common/platform.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;

std::string TooLarge(const std::string& path) {
  return path + ": larger than " + std::to_string(MaxBoardFileSize) + " bytes";
}

std::string SystemError() { return platform::ErrorText(errno); }

// Writes `bytes` to a new file beside `target`; the temporary file's path,
// or nothing with `problem` set.
std::optional<std::string> WriteTemporary(const std::string& target, const ImportedFile& file,
                                          const std::function<void(const char*, const char*)>& done,
                                          std::string& problem) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = target + ".qbbsconf-" + std::to_string(attempt);
    const int fd = platform::CreateNewFile(path);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      problem = path + ": cannot be created (" + SystemError() + ")";
      return std::nullopt;
    }
    const bool written = file.Write(
                             [&](std::span<const std::uint8_t> bytes) {
                               return platform::WriteAll(fd, {reinterpret_cast<const char*>(bytes.data()),
                                                              bytes.size()});
                             },
                             done) &&
                         platform::SyncFile(fd);
    const std::string writeError = written ? "" : SystemError();
    const bool closed = platform::CloseFile(fd);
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

bool ReadBoardFile(const std::string& path, Bytes& bytes, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  bytes.resize(MaxBoardFileSize + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in && !in.eof()) {
    problem = path + ": cannot be read";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > MaxBoardFileSize) {
    problem = TooLarge(path);
    return false;
  }
  return true;
}

LocatedBoard LocateBoard(const std::optional<std::string>& directory) {
  LocatedBoard located;
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    const std::string_view name = BoardFileKinds[i].fileName;
    const std::string path = directory ? ConfigFileIn(*directory, name) : FindConfigFile(name, platform::ConfigSharing::DenyNone);
    if (path.empty()) continue;
    located.paths[i] = path;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || !std::ifstream(path, std::ios::binary)) {
      located.problems.push_back(path + ": cannot be read");
    } else if (size > MaxBoardFileSize) {
      located.problems.push_back(TooLarge(path));
    }
  }
  return located;
}

FoundBoard ReadBoard(const std::optional<std::string>& directory) {
  FoundBoard found;
  const LocatedBoard located = LocateBoard(directory);
  found.problems = located.problems;
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    if (located.paths[i].empty()) continue;
    std::string problem;
    Bytes bytes;
    if (ReadBoardFile(located.paths[i], bytes, problem)) {
      found.board[i] = std::move(bytes);
    } else if (located.problems.empty()) {
      found.problems.push_back(problem);
    }
  }
  return found;
}

std::vector<std::string> WriteBoard(const std::string& directory, const Board& board, bool force) {
  ImportedFiles files;
  for (std::size_t i = 0; i < board.size(); ++i) {
    if (board[i]) files[i] = ImportedFile{*board[i], {}};
  }
  return WriteBoard(directory, files, force, [](const char*, const char*) {});
}

std::vector<std::string> WriteBoard(const std::string& directory, const ImportedFiles& board, bool force,
                                    const std::function<void(const char* from, const char* to)>& done) {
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
    std::optional<std::string> temporary = WriteTemporary(targets[i], *board[i], done, problem);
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

#include "qbbsconf/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform.h"
#include "qbbsconf/board_document.h"

namespace qbbs {

int OpenRegularFile(const std::string& path, bool followLink, std::string& problem) {
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
  const int fd = open(path.c_str(), flags);
  if (fd < 0) {
    problem = path + ": cannot be read (" + platform::ErrorText(errno) + ")";
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = path + ": cannot be read (not a regular file)";
    close(fd);
    return -1;
  }
  return fd;
}

std::optional<std::vector<std::uint8_t>> ReadBoardFileAt(const std::string& path, std::string& problem) {
  const int fd = OpenRegularFile(path, false, problem);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(MaxBoardFileSize + 1);
  std::size_t held = 0;
  while (held < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + held, bytes.size() - held);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = path + ": cannot be read (" + platform::ErrorText(errno) + ")";
      close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    held += static_cast<std::size_t>(got);
  }
  close(fd);
  if (held > MaxBoardFileSize) {
    problem = path + ": larger than " + std::to_string(MaxBoardFileSize) + " bytes";
    return std::nullopt;
  }
  bytes.resize(held);
  return bytes;
}

}  // namespace qbbs

#include "qbbsconf/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform.h"
#include "common/regular_file.h"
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
  bool tooLarge = false;
  int error = 0;
  const std::optional<std::string> bytes = platform::ReadUpTo(fd, MaxBoardFileSize, tooLarge, error);
  close(fd);
  if (!bytes) {
    problem = path + ": cannot be read (" + platform::ErrorText(error) + ")";
    return std::nullopt;
  }
  if (tooLarge) {
    problem = path + ": larger than " + std::to_string(MaxBoardFileSize) + " bytes";
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace qbbs

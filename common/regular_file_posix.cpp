#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_kind_posix.h"
#include "common/regular_file.h"

namespace qbbs::platform {

int OpenRegularFile(const std::string& path, FileKind& kind, int& error, bool followLink) {
  error = 0;
  // Without blocking, so that a named pipe does not wait for a writer nor
  // a device for data; a regular file reads the same either way.
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    error = errno;
    kind = error == ENOENT ? FileKind::Absent : FileKind::Unknown;
    // A socket cannot be opened at all (ENXIO, or EOPNOTSUPP on some
    // systems), nor a device whose driver is not there: the caller is told
    // what it is rather than the failure.
    struct stat info {};
    if ((error == ENXIO || error == EOPNOTSUPP) && (followLink ? stat : lstat)(path.c_str(), &info) == 0 &&
        !S_ISREG(info.st_mode)) {
      kind = KindOfMode(info.st_mode);
      error = 0;
    }
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    error = errno;
    kind = FileKind::Unknown;
    close(fd);
    return -1;
  }
  kind = KindOfMode(info.st_mode);
  if (kind != FileKind::Regular) {
    close(fd);
    return -1;
  }
  return fd;
}

int OpenInput(const std::string& path, int& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) error = errno;
  return fd;
}

long ReadSome(int fd, char* buffer, std::size_t want, int& error) {
  for (;;) {
    const ssize_t got = read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor left non-blocking by whoever started the program:
      // wait for more, as a blocking read would.
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (got < 0) error = errno;
    return static_cast<long>(got);
  }
}

}  // namespace qbbs::platform

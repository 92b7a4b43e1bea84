#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <share.h>

#include "common/regular_file.h"
#include "common/windows_error.h"

namespace qbbs::platform {

int OpenRegularFile(const std::string& path, FileKind& kind, int& error) {
  error = 0;
  kind = KindOf(path, error);
  if (kind != FileKind::Regular) return -1;
  const int fd = _sopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO);
  if (fd < 0) {
    error = errno;
    kind = FileKind::Unknown;
  }
  return fd;
}

int OpenInput(const std::string& path, int& error) {
  const int fd = _sopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO);
  if (fd < 0) error = errno;
  return fd;
}

bool MayReadAndWrite(const std::string& path, int& error) {
  // Opened as the report programs open it, shared with every program.
  const int fd = _sopen(path.c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT, _SH_DENYNO);
  if (fd < 0) {
    error = errno;
    return false;
  }
  _close(fd);
  return true;
}

std::optional<std::string> ReadUpTo(int fd, std::size_t limit, bool& tooLarge, int& error) {
  tooLarge = false;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const std::size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
    const int got = _read(fd, buffer, static_cast<unsigned>(want));
    if (got < 0) {
      error = errno;
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > limit) {
      tooLarge = true;
      bytes.resize(limit);
      return bytes;
    }
  }
}

}  // namespace qbbs::platform

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <windows.h>

#include "common/regular_file.h"
#include "common/windows_error.h"
#include "common/windows_text.h"

namespace qbbs::platform {

int OpenRegularFile(const std::string& path, FileKind& kind, int& error, bool) {
  error = 0;
  kind = KindOf(path, error);
  if (kind != FileKind::Regular) return -1;
  const int fd = _wsopen(WideOf(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO);
  if (fd < 0) {
    error = errno;
    kind = FileKind::Unknown;
  }
  return fd;
}

int OpenInput(const std::string& path, int& error) {
  const int fd = _wsopen(WideOf(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO);
  if (fd < 0) error = errno;
  return fd;
}

long ReadSome(int fd, char* buffer, std::size_t want, int& error) {
  const int got = _read(fd, buffer, static_cast<unsigned>(want));
  if (got < 0) error = errno;
  return got;
}

}  // namespace qbbs::platform

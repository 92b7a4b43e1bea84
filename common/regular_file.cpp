#include "common/regular_file.h"

#include <algorithm>

namespace qbbs::platform {

std::optional<std::string> ReadUpTo(int fd, std::size_t limit, bool& tooLarge, int& error) {
  tooLarge = false;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const std::size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
    const long got = ReadSome(fd, buffer, want, error);
    if (got < 0) return std::nullopt;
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

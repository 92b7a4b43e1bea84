#include "common/regular_file.h"

#include <algorithm>
#include <cstdint>

#include "common/platform.h"

namespace qbbs::platform {

std::optional<std::string> ReadUpTo(int fd, std::size_t limit, bool& tooLarge, int& error) {
  tooLarge = false;
  // Room for a regular file as it is now and one byte more, which tells
  // that it grew; a stream's room grows as it comes.
  const Result<std::uint64_t> size = SizeOf(fd);
  std::size_t room = size ? static_cast<std::size_t>(std::min<std::uint64_t>(*size, limit)) + 1 : 65536;
  std::string bytes;
  std::size_t used = 0;
  for (;;) {
    if (used == room) room = std::min(limit + 1, std::max<std::size_t>(2 * room, 65536));
    bytes.resize(room);
    const long got = ReadSome(fd, bytes.data() + used, room - used, error);
    if (got < 0) return std::nullopt;
    used += static_cast<std::size_t>(got);
    if (got == 0 || used > limit) break;
  }
  if (used > limit) {
    tooLarge = true;
    used = limit;
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace qbbs::platform

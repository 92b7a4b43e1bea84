// Arbitrary bytes as a Deflate64 stream: the first three give the member's
// size (lowest byte first), the rest are the packed bytes. The decoder gives
// exactly that many bytes, or none and its problem.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qbbsconf/archive/methods/inflate64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t declared = data[0] | std::size_t{data[1]} << 8 | std::size_t{data[2]} << 16;
  const qbbs::Unpacked unpacked = qbbs::Inflate64({data + 3, size - 3}, declared);
  if (unpacked.Ok() ? unpacked.bytes.size() != declared : !unpacked.bytes.empty()) std::abort();
  return 0;
}

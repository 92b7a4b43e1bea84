// Arbitrary bytes through ARC's decoders: the first byte picks the method
// (1 to 9), the next three the declared size (up to 16 MiB), the rest is the
// packed stream. A decoder must end on every input with exactly the declared
// size or a problem and no bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qbbsconf/archive/methods/arc_unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int method = data[0] % 9 + 1;
  const std::size_t declared = data[1] | std::size_t{data[2]} << 8 | std::size_t{data[3]} << 16;
  const qbbs::Unpacked unpacked = qbbs::UnpackArcMethod(method, std::span(data + 4, size - 4), declared);
  if (unpacked.Ok() && unpacked.bytes.size() != declared) std::abort();
  if (!unpacked.Ok() && !unpacked.bytes.empty()) std::abort();
  return 0;
}

// Arbitrary bytes as a shrunk member: the first three give its declared size
// (up to 256 KiB), the rest are its packed bytes. The decoder gives exactly
// that many bytes, or a problem and none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qbbsconf/archive/methods/unpacked.h"
#include "qbbsconf/archive/methods/unshrink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t declared = (data[0] | data[1] << 8 | data[2] << 16) & 0x3ffff;
  const qbbs::Unpacked result = qbbs::UnShrink({data + 3, size - 3}, declared);
  if (result.Ok() ? result.bytes.size() != declared : result.problem.empty() || !result.bytes.empty()) std::abort();
  return 0;
}

// Arbitrary bytes through ARJ's decoders: the first byte picks the method
// (its value modulo 5), the next three the declared size (up to 1 MiB,
// lowest byte first), the rest are the packed bytes. A decoder must end on
// every input, and give exactly the declared size when it succeeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qbbsconf/archive/methods/arj_unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int method = data[0] % 5;
  const std::size_t declared = data[1] | data[2] << 8 | (data[3] & 0x0F) << 16;
  const std::span<const std::uint8_t> packed(data + 4, size - 4);
  const qbbs::Unpacked unpacked = method == 0   ? qbbs::UnArjStored(packed, declared)
                                  : method == 4 ? qbbs::UnArjFastest(packed, declared)
                                                : qbbs::UnArjHuffman(packed, declared);
  if (unpacked.Ok() ? unpacked.bytes.size() != declared : !unpacked.bytes.empty()) std::abort();
  return 0;
}

// Arbitrary bytes as an imploded member: the first byte's two low bits pick
// the window (bit 0: 8 KiB) and the trees (bit 1: three), the next three
// the declared size (little-endian), the rest are the packed bytes. A
// decoded member has exactly the declared size; a refused one, no bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qbbsconf/archive/methods/explode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const bool bigWindow = (data[0] & 1) != 0;
  const bool literalTree = (data[0] & 2) != 0;
  const std::size_t declared = data[1] | data[2] << 8 | static_cast<std::size_t>(data[3]) << 16;
  const qbbs::Unpacked unpacked = qbbs::Explode(std::span(data + 4, size - 4), declared, bigWindow, literalTree);
  if (unpacked.Ok() ? unpacked.bytes.size() != declared : !unpacked.bytes.empty()) std::abort();
  return 0;
}

// Arbitrary bytes as an ARC archive: the listing ends on every input, its
// members' packed bytes lie within the input, and each member it reads
// (those declaring up to 4 MiB, to keep runs short) is its declared size
// and CRC-16 or a problem.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qbbsconf/archive/arc_listing.h"
#include "qbbsconf/archive/methods/arc_crc16.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qbbs::ArcListing listing = qbbs::ListArc({data, size});
  if (!listing.Ok() && !listing.members.empty()) std::abort();
  for (const qbbs::ArcMember& member : listing.members) {
    if (member.packed.data() < data || member.packed.data() + member.packed.size() > data + size) std::abort();
    if (member.size > (std::size_t{4} << 20)) continue;
    const qbbs::Unpacked unpacked = qbbs::UnpackArcMember(member);
    if (!unpacked.Ok()) continue;
    if (unpacked.bytes.size() != member.size || qbbs::ArcCrc16(unpacked.bytes) != member.crc) std::abort();
  }
  return 0;
}

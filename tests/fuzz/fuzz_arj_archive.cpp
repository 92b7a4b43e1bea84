// Arbitrary bytes as an ARJ archive: the listing must end on every input,
// every member's packed bytes must lie within the input, and a member
// unpacked must have its declared size and CRC-32. Members declaring more
// than 1 MiB are listed only: a valid stream of a few bytes may unpack to
// gigabytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qbbsconf/archive/arj_listing.h"
#include "qbbsconf/archive/methods/arj_crc32.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qbbs::ArjListing listing = qbbs::ListArjArchive({data, size});
  if (!listing.Ok() && !listing.members.empty()) std::abort();
  for (const qbbs::ArjMember& member : listing.members) {
    if (member.packed.data() < data || member.packed.data() + member.packed.size() > data + size) std::abort();
    if (member.size > (1u << 20)) continue;
    const qbbs::Unpacked unpacked = qbbs::UnpackArjMember(member);
    if (!unpacked.Ok()) continue;
    if (unpacked.bytes.size() != member.size || qbbs::ArjCrc32(unpacked.bytes) != member.crc32) std::abort();
  }
  return 0;
}

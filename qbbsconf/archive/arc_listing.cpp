/*
 * Walks an ARC archive held in memory, header by header, and unpacks single members on request.
 * ListArc moves an offset from each header over its packed bytes to the next, until the end marker
 * or the first damage. Members keep views into the archive's bytes, not copies, so those bytes
 * must outlive the listing.
 */
#include "qbbsconf/archive/arc_listing.h"

#include <algorithm>
#include <string>
#include <utility>

#include "qbbsconf/archive/methods/arc_crc16.h"
#include "qbbsconf/archive/methods/arc_unpack.h"
#include "qbbsconf/archive/methods/little_endian.h"

namespace qbbs {
namespace {

// An empty result, as for methods 1 to 9, lets UnpackArcMember go on; other members are still
// listed, with the reason.
std::string NotReadReason(int method) {
  if (method == 10) return "crushed (method 10) is not read";
  if (method == 11) return "distilled (method 11) is not read";
  if (method > 11) return "method " + std::to_string(method) + " is not read";
  return {};
}

// The member list is left empty, so damage anywhere drops the members already read.
ArcListing Damaged(std::string what, std::size_t offset) {
  return {{}, std::move(what) + " at offset " + std::to_string(offset)};
}

}  // namespace

// Returns an empty string on success. `at` must not be past the end of `archive`.
std::string ReadArcHeader(std::span<const std::uint8_t> archive, std::size_t at, ArcHeader& header) {
  if (at == archive.size()) return "the archive ends without its end marker";
  if (archive[at] != kArcMark) return "no header mark (0x1A)";
  if (archive.size() - at < 2) return "the archive ends without its end marker";
  header = {};
  header.method = archive[at + 1];
  if (header.method == 0) {
    header.bytes = 2;
    return {};
  }
  header.bytes = header.method == 1 ? kArcOldHeaderBytes : kArcHeaderBytes;
  if (archive.size() - at < header.bytes) return "a header cut short";
  const std::span<const std::uint8_t> fields = archive.subspan(at, header.bytes);
  header.nameField = fields.subspan(kArcNameAt, kArcNameBytes);
  header.packedSize = Little32(fields, kArcPackedSizeAt);
  header.date = Little16(fields, kArcPackedSizeAt + 4);
  header.time = Little16(fields, kArcPackedSizeAt + 6);
  header.crc = Little16(fields, kArcPackedSizeAt + 8);
  // Method 1 headers have no size field of their own: the packed size serves for both.
  header.size = header.method == 1 ? header.packedSize : Little32(fields, kArcOldHeaderBytes);
  return {};
}

ArcListing ListArc(std::span<const std::uint8_t> archive) {
  ArcListing listing;
  std::size_t at = 0;
  while (true) {
    ArcHeader header;
    if (std::string problem = ReadArcHeader(archive, at, header); !problem.empty()) {
      return Damaged(std::move(problem), at);
    }
    if (header.method == 0) return listing;
    ArcMember member;
    member.name.assign(header.nameField.begin(), std::find(header.nameField.begin(), header.nameField.end(), 0));
    member.method = header.method;
    member.date = header.date;
    member.time = header.time;
    member.crc = header.crc;
    member.size = header.size;
    const std::size_t data = at + header.bytes;
    const std::uint32_t packedSize = header.packedSize;
    // Subtracting avoids a sum that could wrap. With 100 bytes and data at 40, a packed size of 60
    // passes and 61 is damage.
    if (archive.size() - data < packedSize) return Damaged("packed bytes that pass the end of the archive", at);
    member.packed = archive.subspan(data, packedSize);
    member.notRead = NotReadReason(header.method);
    listing.members.push_back(std::move(member));
    at = data + packedSize;
  }
}

Unpacked UnpackArcMember(const ArcMember& member, std::size_t wanted) {
  if (!member.notRead.empty()) return NotUnpacked(member.notRead);
  Unpacked unpacked = UnpackArcMethod(member.method, member.packed, member.size, wanted);
  // The CRC covers the whole member, so a head is returned unchecked.
  if (wanted < member.size) {
    // A run or a string may end past the head.
    if (unpacked.bytes.size() > wanted) unpacked.bytes.resize(wanted);
    return unpacked;
  }
  if (unpacked.Ok() && ArcCrc16(unpacked.bytes) != member.crc) return NotUnpacked("the CRC-16 does not match");
  return unpacked;
}

}  // namespace qbbs

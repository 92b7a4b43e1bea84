#include "qbbsconf/archive/arc_listing.h"

#include <algorithm>
#include <string>
#include <utility>

#include "qbbsconf/archive/methods/arc_crc16.h"
#include "qbbsconf/archive/methods/arc_unpack.h"
#include "qbbsconf/archive/methods/little_endian.h"

namespace qbbs {
namespace {

constexpr std::uint8_t HeaderMark = 0x1A;
constexpr std::size_t NameBytes = 13;
constexpr std::size_t OldHeaderBytes = 2 + NameBytes + 4 + 2 + 2 + 2;  // method 1: no unpacked size
constexpr std::size_t HeaderBytes = OldHeaderBytes + 4;

std::string NotReadReason(int method) {
  if (method == 10) return "crushed (method 10) is not read";
  if (method == 11) return "distilled (method 11) is not read";
  if (method > 11) return "method " + std::to_string(method) + " is not read";
  return {};
}

ArcListing Damaged(std::string what, std::size_t offset) {
  return {{}, std::move(what) + " at offset " + std::to_string(offset)};
}

}  // namespace

ArcListing ListArc(std::span<const std::uint8_t> archive) {
  ArcListing listing;
  std::size_t at = 0;
  while (true) {
    if (at == archive.size()) return Damaged("the archive ends without its end marker", at);
    if (archive[at] != HeaderMark) return Damaged("no header mark (0x1A)", at);
    if (archive.size() - at < 2) return Damaged("the archive ends without its end marker", at);
    const int method = archive[at + 1];
    if (method == 0) return listing;
    const std::size_t headerBytes = method == 1 ? OldHeaderBytes : HeaderBytes;
    if (archive.size() - at < headerBytes) return Damaged("a header cut short", at);
    const std::span<const std::uint8_t> header = archive.subspan(at, headerBytes);
    ArcMember member;
    const auto name = header.begin() + 2;
    member.name.assign(name, std::find(name, name + NameBytes, 0));
    member.method = method;
    const std::uint32_t packedSize = Little32(header, 15);
    member.date = Little16(header, 19);
    member.time = Little16(header, 21);
    member.crc = Little16(header, 23);
    member.size = method == 1 ? packedSize : Little32(header, 25);
    const std::size_t data = at + headerBytes;
    if (archive.size() - data < packedSize) return Damaged("packed bytes that pass the end of the archive", at);
    member.packed = archive.subspan(data, packedSize);
    member.notRead = NotReadReason(method);
    listing.members.push_back(std::move(member));
    at = data + packedSize;
  }
}

Unpacked UnpackArcMember(const ArcMember& member, std::size_t wanted) {
  if (!member.notRead.empty()) return NotUnpacked(member.notRead);
  Unpacked unpacked = UnpackArcMethod(member.method, member.packed, member.size, wanted);
  if (wanted < member.size) {
    // A run or a string may end past the head.
    if (unpacked.bytes.size() > wanted) unpacked.bytes.resize(wanted);
    return unpacked;
  }
  if (unpacked.Ok() && ArcCrc16(unpacked.bytes) != member.crc) return NotUnpacked("the CRC-16 does not match");
  return unpacked;
}

}  // namespace qbbs

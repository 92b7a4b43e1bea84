#include "qbbsconf/archive/zip_own_methods.h"

#include <array>
#include <limits>
#include <span>
#include <vector>
#include <zlib.h>

#include "qbbsconf/archive/methods/explode.h"
#include "qbbsconf/archive/methods/inflate64.h"
#include "qbbsconf/archive/methods/little_endian.h"
#include "qbbsconf/archive/methods/unshrink.h"

namespace qbbs {
namespace {

constexpr std::uint16_t Shrink = 1, Implode = 6, Deflate64 = 9;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::uint16_t Encrypted = 1u << 0;
constexpr std::uint16_t ImplodeBigWindow = 1u << 1;
constexpr std::uint16_t ImplodeLiteralTree = 1u << 2;
// What of a member's packed bytes is read into memory: more than any of the
// three methods packs MaxOwnMethodMember bytes into (shrink's 13-bit codes
// and implode's 16-bit literal codes with a flag bit stay under three bytes
// a byte).
constexpr std::uint64_t MaxPackedBytes = 3 * std::uint64_t{MaxOwnMethodMember} + 4096;

std::uint32_t Crc32Of(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0, nullptr, 0);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - at, std::numeric_limits<uInt>::max());
    crc = crc32(crc, bytes.data() + at, static_cast<uInt>(piece));
    at += piece;
  }
  return static_cast<std::uint32_t>(crc);
}

Unpacked Decode(std::uint16_t method, std::uint16_t flags, std::span<const std::uint8_t> packed, std::size_t size) {
  switch (method) {
    case Shrink:
      return UnShrink(packed, size);
    case Implode:
      return Explode(packed, size, (flags & ImplodeBigWindow) != 0, (flags & ImplodeLiteralTree) != 0);
    default:
      return Inflate64(packed, size);
  }
}

}  // namespace

bool ReadsZipMethod(std::uint16_t method) { return method == Shrink || method == Implode || method == Deflate64; }

std::string ZipMethodName(std::uint16_t method) {
  const std::string number = "method " + std::to_string(method);
  switch (method) {
    case Shrink:
      return "shrink (" + number + ")";
    case 2:
    case 3:
    case 4:
    case 5:
      return "reduce (" + number + ")";
    case Implode:
      return "implode (" + number + ")";
    case Deflate64:
      return "Deflate64 (" + number + ")";
    default:
      return number;
  }
}

Unpacked UnpackZipMember(InputReader& input, const ZipDirectory& directory, const ZipEntry& entry) {
  const std::string method = ZipMethodName(entry.method);
  if (!ReadsZipMethod(entry.method)) return NotUnpacked("compressed with " + method + ", not read");
  if (entry.flags & Encrypted) return NotUnpacked("encrypted, not read");
  if (entry.size > MaxOwnMethodMember) {
    return NotUnpacked("compressed with " + method + " and " + std::to_string(entry.size) +
                       " bytes long: more than the " + std::to_string(MaxOwnMethodMember >> 20) +
                       " MiB that qbbsconf unpacks of such a member");
  }
  const std::string where = "the local header at byte " + std::to_string(entry.localHeader);
  std::array<std::uint8_t, LocalHeaderSize> local{};
  if (!input.Read(entry.localHeader, local)) return NotUnpacked(where + " cannot be read");
  const std::uint16_t localFlags = static_cast<std::uint16_t>(LittleEndian(local, 6, 2));
  constexpr std::uint16_t MethodFlags = Encrypted | ImplodeBigWindow | ImplodeLiteralTree;
  if (LittleEndian(local, 8, 2) != entry.method || (localFlags & MethodFlags) != (entry.flags & MethodFlags)) {
    return NotUnpacked(where + " gives another method than the central directory");
  }
  const std::uint64_t dataAt =
      entry.localHeader + LocalHeaderSize + LittleEndian(local, 26, 2) + LittleEndian(local, 28, 2);
  if (dataAt > directory.directoryStart || entry.packedSize > directory.directoryStart - dataAt) {
    return NotUnpacked("its packed bytes pass the start of the central directory");
  }
  if (entry.packedSize > MaxPackedBytes) {
    return NotUnpacked(std::to_string(entry.packedSize) + " packed bytes, more than " + method + " packs " +
                       std::to_string(entry.size) + " bytes into");
  }
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(entry.packedSize));
  if (!input.Read(dataAt, packed))
    return NotUnpacked("its packed bytes cannot be read at byte " + std::to_string(dataAt));
  Unpacked unpacked = Decode(entry.method, entry.flags, packed, static_cast<std::size_t>(entry.size));
  if (!unpacked.Ok()) return NotUnpacked("damaged, " + method + ": " + unpacked.problem);
  if (Crc32Of(unpacked.bytes) != entry.crc32) return NotUnpacked("damaged, " + method + ": its CRC-32 does not match");
  return unpacked;
}

}  // namespace qbbs

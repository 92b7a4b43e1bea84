// The members of an ARC archive (and of the compatible archivers of its
// day): each behind a header of 0x1A, a method byte (0 ends the archive), a
// 13-byte name, the packed size, DOS date and time, the CRC-16 and the
// unpacked size, which method 1's older headers leave out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// A header's fields: its mark, its method, its name, the packed size, the
// DOS date and time, the CRC-16, and (but for method 1) the unpacked size.
inline constexpr std::uint8_t kArcMark = 0x1A;
inline constexpr std::size_t kArcNameAt = 2, kArcNameBytes = 13;
inline constexpr std::size_t kArcPackedSizeAt = kArcNameAt + kArcNameBytes;
inline constexpr std::size_t kArcOldHeaderBytes = kArcPackedSizeAt + 4 + 2 + 2 + 2;  // method 1's
inline constexpr std::size_t kArcHeaderBytes = kArcOldHeaderBytes + 4;

struct ArcHeader {
  int method = 0;                           // 0: the end marker, which has no other field
  std::span<const std::uint8_t> nameField;  // its 13 bytes
  std::uint32_t packedSize = 0;
  std::uint16_t date = 0, time = 0, crc = 0;
  std::uint32_t size = 0;  // unpacked, the packed size for method 1
  std::size_t bytes = 0;   // the header's own
};

// The header at `at` of `archive`: empty when it is one, else what is
// wrong ("no header mark (0x1A)", "a header cut short"). The one check of
// a header, of the listing's every header and of the first header that
// the bid for an ARC archive looks at.
std::string ReadArcHeader(std::span<const std::uint8_t> archive, std::size_t at, ArcHeader& header);

struct ArcMember {
  std::string name;  // the name's bytes up to its first NUL, as stored
  int method = 0;
  std::span<const std::uint8_t> packed;  // within the archive's bytes
  std::size_t size = 0;                  // the unpacked size declared
  std::uint16_t crc = 0;                 // ARC's CRC-16 of the unpacked bytes
  std::uint16_t date = 0;                // DOS date and time
  std::uint16_t time = 0;
  // Empty for the methods read; else why not: "crushed (method 10) is not
  // read", and the like.
  std::string notRead;
};

struct ArcListing {
  std::vector<ArcMember> members;
  // Empty when the archive is whole; else what is wrong with it and where,
  // and the listing is not to be used.
  std::string problem;

  bool Ok() const { return problem.empty(); }
};

ArcListing ListArc(std::span<const std::uint8_t> archive);

// The member's bytes, decoded by its method and checked against its CRC-16;
// or its `wanted` first bytes, unchecked, where that is fewer.
Unpacked UnpackArcMember(const ArcMember& member, std::size_t wanted = WholeMember);

}  // namespace qbbs

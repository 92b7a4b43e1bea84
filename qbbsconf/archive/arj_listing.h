// ARJ archives: the main header (found past whatever comes before it, as a
// self-extracting program's code), then each member's header and packed
// bytes, up to the header of size 0 that ends the archive.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// What a member's header says it holds.
enum class ArjFileType : std::uint8_t {
  kBinary = 0,
  kText = 1,     // seven-bit text
  kComment = 2,  // the main header's type
  kDirectory = 3,
  kVolumeLabel = 4,
  kChapterLabel = 5,
};

// A header: its mark, the size of its fields (0 for the one that ends the
// archive, up to 2600), the fields, whose first byte is the size of those
// fixed in every header, at least 30, and their CRC-32.
inline constexpr std::uint8_t kArjMark[] = {0x60, 0xEA};
inline constexpr std::size_t kArjMaxHeaderSize = 2600;
inline constexpr std::size_t kArjFixedFields = 30;
inline constexpr std::size_t kArjFileTypeField = 6;  // within the fields

// Whether `archive` holds at `at` a header's mark.
bool HasArjMark(std::span<const std::uint8_t> archive, std::size_t at);
// Whether the fields of `size` bytes of the header at `at`, and their
// CRC-32 after them, lie within `archive` and match: the one check of a
// header, of the listing's every header and of the main header that the
// bid for an ARJ archive looks at.
bool ArjFieldsHold(std::span<const std::uint8_t> archive, std::size_t at, std::size_t size);

struct ArjMember {
  std::string name;  // the bytes stored, '/' between folders when the header says so
  std::string comment;
  std::uint8_t version = 0;        // of the archiver that packed it
  std::uint8_t versionNeeded = 0;  // the least that unpacks it
  std::uint8_t hostSystem = 0;     // 0 MS-DOS, 2 Unix, and others
  // As stored: an MS-DOS date and time, or seconds since 1970 from arj
  // on Unix (host 2).
  std::uint32_t modified = 0;
  int method = 0;             // 0 stored, 1 to 3 packed hardest to least, 4 fastest
  std::uint8_t fileType = 0;  // an ArjFileType, or another value as found
  std::uint8_t flags = 0;
  std::span<const std::uint8_t> packed;  // within the archive's bytes
  std::uint32_t size = 0;                // declared, unpacked
  std::uint32_t crc32 = 0;               // of the unpacked bytes
  // Why the member cannot be read: "garbled with a password", "part of a
  // multi-volume archive", "packed by an unknown method 7"; empty when it can.
  std::string notRead;
};

struct ArjListing {
  std::vector<ArjMember> members;  // in the archive's order; none with a problem
  std::string problem;             // what is wrong with the archive and where; empty when listed

  bool Ok() const { return problem.empty(); }
};

// The members of the archive in `archive`, which must outlive the listing.
ArjListing ListArjArchive(std::span<const std::uint8_t> archive);

// The member's bytes, decoded by its method and checked against its CRC-32;
// or its `wanted` first bytes, unchecked, where that is fewer.
Unpacked UnpackArjMember(const ArjMember& member, std::size_t wanted = WholeMember);

}  // namespace qbbs

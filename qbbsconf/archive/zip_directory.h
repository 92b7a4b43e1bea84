// A ZIP archive's own records, read by random access: the end of its
// central directory (ZIP64's too), each entry of the directory, and each
// entry's local header, which must name the member as the directory does
// (libarchive takes one of the two names on trust).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qbbsconf/archive/input_reader.h"

namespace qbbs {

struct ZipEntry {
  std::uint64_t localHeader = 0;  // where the member's local header starts in the input
  std::uint64_t packedSize = 0;
  std::uint64_t size = 0;  // unpacked
  std::uint32_t crc32 = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;  // the general-purpose flag bits
};

struct ZipDirectory {
  // The entries whose methods libarchive does not read (neither stored nor
  // deflated), by the offset of their local headers.
  std::vector<ZipEntry> unusual;
  // Where every member's local header starts, in order, and for each the
  // place of its entry in the central directory (the order unpacking
  // writes them in) and whether it is stored as it is.
  std::vector<std::uint64_t> localHeaders;
  struct Placed {
    std::uint64_t listedAt = 0;
    bool stored = false;
  };
  std::vector<Placed> placed;
  // Where the central directory starts in the input: every member's bytes
  // lie before it.
  std::uint64_t directoryStart = 0;
  // Empty when every record is sound; else what is wrong and where.
  std::string problem;

  bool Ok() const { return problem.empty(); }
  // The entry whose local header is at `localHeader`; null when none is.
  const ZipEntry* At(std::uint64_t localHeader) const;
  // The entry of the first local header at or past `position`, where a
  // reader that went through the archive in order has come to: libarchive
  // tells as a header's position where the last member's bytes it was
  // given end, which its seekable reader has not yet moved past. Null when
  // that member's method is an ordinary one.
  const ZipEntry* Following(std::uint64_t position) const;
  // The same of the member of the first local header at or past
  // `position`, whatever its method; null where none is past it.
  const Placed* PlacedFollowing(std::uint64_t position) const;
};

ZipDirectory ReadZipDirectory(InputReader& input);

}  // namespace qbbs

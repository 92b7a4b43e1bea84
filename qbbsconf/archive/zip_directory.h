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
  // Where the central directory starts in the input: every member's bytes
  // lie before it.
  std::uint64_t directoryStart = 0;
  // Empty when every record is sound; else what is wrong and where.
  std::string problem;

  bool Ok() const { return problem.empty(); }
  // The entry whose local header is at `localHeader`; null when none is.
  const ZipEntry* At(std::uint64_t localHeader) const;
};

ZipDirectory ReadZipDirectory(InputReader& input);

}  // namespace qbbs

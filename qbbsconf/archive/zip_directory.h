// A ZIP archive's own records, read by random access: the end of its
// central directory (ZIP64's too), each entry of the directory, and each
// entry's local header, which must name the member as the directory does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qbbsconf/archive/input_reader.h"

namespace qbbs {

struct ZipEntry {
  std::string name;               // as stored, both in the directory and in the local header
  std::uint64_t localHeader = 0;  // where the member's local header starts in the input
  std::uint64_t dataAt = 0;       // where its packed bytes start, past the local header
  std::uint64_t packedSize = 0;
  std::uint64_t size = 0;  // unpacked
  std::uint32_t crc32 = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;      // the general-purpose flag bits
  std::uint8_t hostSystem = 0;  // of "version made by": 3 is Unix
  std::uint32_t externalAttributes = 0;
};

struct ZipDirectory {
  // The entries in the central directory's order, the order unpacking
  // writes the members in.
  std::vector<ZipEntry> entries;
  // Where the central directory starts in the input: every member's bytes
  // lie before it.
  std::uint64_t directoryStart = 0;
  // Empty when every record is sound; else what is wrong and where.
  std::string problem;

  bool Ok() const { return problem.empty(); }
};

ZipDirectory ReadZipDirectory(InputReader& input);

}  // namespace qbbs

// A DOS program of one page of 512 bytes, as its header gives it, before an
// archive: what the self-extractors of ARC and LHA wrote, which Debian's
// tools do not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qbbs::test {

inline std::vector<std::uint8_t> AfterDosProgram(const std::vector<std::uint8_t>& archive) {
  // Byte by byte: GCC 12 takes the copy after the program for one past it.
  std::vector<std::uint8_t> bytes(512 + archive.size(), 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[4] = 1;  // pages, the last of them full
  for (std::size_t i = 0; i < archive.size(); ++i) bytes[512 + i] = archive[i];
  return bytes;
}

}  // namespace qbbs::test

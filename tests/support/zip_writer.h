// ZIP archives written by hand, member by member, for the tests of the
// decoders: each member's packed bytes are stored as given, under the method
// named, with the local headers, the central directory and its end record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qbbs::test {

struct ZipMember {
  std::string name;
  std::uint16_t method = 0;  // 0 stored, 1 shrunk, 6 imploded, 8 deflated...
  std::vector<std::uint8_t> packed;
  std::uint32_t size = 0;   // unpacked
  std::uint32_t crc = 0;    // of the unpacked bytes
  std::uint16_t flags = 0;  // general purpose bits (implode's dictionary and tree bits)
};

// The CRC-32 of ZIP (and of zlib, PNG...): reflected polynomial 0xedb88320.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> WriteZip(const std::vector<ZipMember>& members);

}  // namespace qbbs::test

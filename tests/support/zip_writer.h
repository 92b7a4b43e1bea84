// ZIP archives written by hand for the decoders' tests, with any method
// and flags: local headers, the central directory and its end record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qbbs::test {

struct ZipMember {
  std::string name;
  std::vector<std::uint8_t> bytes;   // the member as it unpacks: its size and CRC-32
  std::uint16_t method = 0;          // 0 stored, 1 shrunk, 6 imploded, ...
  std::uint16_t flags = 0;           // the general-purpose flag bits; 8: sums in a data descriptor
  std::vector<std::uint8_t> packed;  // what the archive holds
};

// The CRC-32 of ZIP (and of gzip and PNG).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The members' local headers in their order; their central directory
// entries in `directoryOrder` (indices into `members`), or in the same
// order where it is empty.
std::vector<std::uint8_t> WriteZip(const std::vector<ZipMember>& members,
                                   const std::vector<std::size_t>& directoryOrder = {});

}  // namespace qbbs::test

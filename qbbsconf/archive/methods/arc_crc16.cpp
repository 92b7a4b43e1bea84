#include "qbbsconf/archive/methods/arc_crc16.h"

#include <array>

namespace qbbs {
namespace {

constexpr std::array<std::uint16_t, 256> MakeTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
    table[byte] = static_cast<std::uint16_t>(crc);
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> Table = MakeTable();

}  // namespace

std::uint16_t ArcCrc16(std::span<const std::uint8_t> bytes) {
  unsigned crc = 0;
  for (const std::uint8_t byte : bytes) crc = (crc >> 8) ^ Table[(crc ^ byte) & 0xFFu];
  return static_cast<std::uint16_t>(crc);
}

}  // namespace qbbs

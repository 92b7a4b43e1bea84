// Numbers as the archive formats store them: least significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qbbs {

// The `size` bytes (at most 8) at `at` of `bytes`, which must hold them.
inline std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

inline std::uint16_t Little16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(LittleEndian(bytes, at, 2));
}

inline std::uint32_t Little32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(LittleEndian(bytes, at, 4));
}

}  // namespace qbbs

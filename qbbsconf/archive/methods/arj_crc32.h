// The CRC-32 ARJ keeps of each header and of each member's bytes: the common
// one of polynomial 0xEDB88320, lowest bit first, started from all ones and
// given inverted.
#pragma once

#include <cstdint>
#include <span>

namespace qbbs {

std::uint32_t ArjCrc32(std::span<const std::uint8_t> bytes);

}  // namespace qbbs

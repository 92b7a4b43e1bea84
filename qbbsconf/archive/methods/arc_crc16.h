// The CRC-16 ARC keeps of each member's bytes: polynomial 0x8005 taken
// lowest bit first (0xA001), starting from 0, nothing added at the end.
#pragma once

#include <cstdint>
#include <span>

namespace qbbs {

std::uint16_t ArcCrc16(std::span<const std::uint8_t> bytes);

}  // namespace qbbs

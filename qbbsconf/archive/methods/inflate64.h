// ZIP method 9, Deflate64: deflate's stored, fixed and dynamic blocks with a
// window of 64 KiB, length code 285 meaning 3 to 65538 bytes (16 extra
// bits) and two more distance codes, 30 and 31, reaching back 65536 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// The member's `size` bytes from its packed stream, or the problem with it.
Unpacked Inflate64(std::span<const std::uint8_t> packed, std::size_t size);

}  // namespace qbbs

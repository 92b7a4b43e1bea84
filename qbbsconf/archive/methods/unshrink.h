// PKZIP 1.x's shrinking (ZIP method 1): LZW codes of 9 to 13 bits, with the
// code size and the clearing of the table both told by the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// The member's `size` bytes shrunk into `packed`, or why they are not there.
Unpacked UnShrink(std::span<const std::uint8_t> packed, std::size_t size);

}  // namespace qbbs

// PKZIP 1's imploding (ZIP method 6) undone: a sliding window of 4 or 8 KiB
// whose matches and literals are coded by two or three Shannon-Fano trees
// stored at the start of the member's packed bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// The `size` bytes the member declares, from its packed bytes. `bigWindow`
// (general-purpose flag bit 1) picks the 8 KiB window, seven low distance
// bits, over the 4 KiB one with six; `literalTree` (flag bit 2) says that a
// tree of 256 codes carries the literals, and matches are then at least 3
// bytes long instead of 2. A match reaching before the member's first byte
// copies zeros from there, as PKZIP's window starts out zeroed.
Unpacked Explode(std::span<const std::uint8_t> packed, std::size_t size, bool bigWindow, bool literalTree);

}  // namespace qbbs

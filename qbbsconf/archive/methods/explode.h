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
// copies zeros from there, as PKZIP's window starts out zeroed. The stream
// ends in the byte of its last code: whole bytes left over mean that the
// declared size is short, a problem like a damaged stream.
//
// The problems: "the packed bytes end early" (also when the declared size
// is more than the packed bytes could give), "a tree gives more bit
// lengths than it has values", "a tree gives fewer bit lengths than it has
// values", "a tree has more codes than its bit lengths allow", "a tree
// leaves codes unused", "a match runs past the declared size", "packed
// bytes are left past the declared size".
Unpacked Explode(std::span<const std::uint8_t> packed, std::size_t size, bool bigWindow, bool literalTree);

}  // namespace qbbs

// The decoders of ARC's methods, each a function from a member's packed
// bytes to its `size` bytes (the size its header declares), and the choice
// of decoder by method number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// Methods 1 and 2: the bytes as they are.
Unpacked UnpackArcStored(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted = WholeMember);
// Method 3: runs packed as 0x90 and a count.
Unpacked UnpackArcPacked(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted = WholeMember);
// Method 4: Huffman codes of a tree stored before them, then runs unpacked;
// what they give past the member's size is left out.
Unpacked UnpackArcSqueezed(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted = WholeMember);

// The decoder of `method` (1 to 9); a problem for any other. Each gives the
// `wanted` first bytes alone where that is less than `size` (unpacked.h).
Unpacked UnpackArcMethod(int method, std::span<const std::uint8_t> packed, std::size_t size,
                         std::size_t wanted = WholeMember);

}  // namespace qbbs

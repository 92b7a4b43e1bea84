// The decoders of ARJ's methods, each from a member's packed bytes and its
// declared (unpacked) size to exactly that many bytes, or to the `wanted`
// first of them where that is less (unpacked.h), or a problem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// How far back ARJ's matches reach.
inline constexpr std::size_t kArjWindowSize = 26624;

// Method 0: the bytes as they are.
Unpacked UnArjStored(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted = WholeMember);
// Methods 1 to 3, one stream told apart only by how hard the packer looked
// for matches: blocks of literals and matches in prefix codes that each
// block gives first.
Unpacked UnArjHuffman(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted = WholeMember);
// Method 4, "fastest": literals and matches in codes of fixed shapes.
Unpacked UnArjFastest(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted = WholeMember);

}  // namespace qbbs

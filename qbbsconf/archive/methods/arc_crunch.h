// ARC's first LZW methods: 12-bit codes, high bit first, naming places of a
// 4096-entry table that is filled by hashing each new string's last code
// and byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// Method 5: the first hash, the codes' bytes as they are.
Unpacked UnpackArcCrunchedPlain(std::span<const std::uint8_t> packed, std::size_t size,
                                std::size_t wanted = WholeMember);
// Method 6: the first hash, then runs unpacked.
Unpacked UnpackArcCrunchedPacked(std::span<const std::uint8_t> packed, std::size_t size,
                                 std::size_t wanted = WholeMember);
// Method 7: the faster hash, then runs unpacked.
Unpacked UnpackArcCrunchedFastHash(std::span<const std::uint8_t> packed, std::size_t size,
                                   std::size_t wanted = WholeMember);

}  // namespace qbbs

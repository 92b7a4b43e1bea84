// ARC's later LZW methods: codes of 9 bits and more, lowest bit first,
// growing a bit each time the table fills the codes of their width, with
// code 256 clearing the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// Method 8: a byte giving the codes' largest width (always 12), the codes,
// then runs unpacked.
Unpacked UnpackArcCrunchedDynamic(std::span<const std::uint8_t> packed, std::size_t size,
                                  std::size_t wanted = WholeMember);
// Method 9: codes of up to 13 bits, their bytes as they are.
Unpacked UnpackArcSquashed(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted = WholeMember);

}  // namespace qbbs

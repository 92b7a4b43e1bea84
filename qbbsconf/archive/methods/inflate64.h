// ZIP method 9, Deflate64: deflate's stored, fixed and dynamic blocks with a
// window of 64 KiB, length code 285 meaning 3 to 65538 bytes (16 extra
// bits) and two more distance codes, 30 and 31, reaching back 65536 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// The member's `size` bytes from its packed stream, or the problem with it:
// "the packed bytes end early", "a block of the reserved type 3", "a stored
// block whose length check fails", a dynamic block's code lengths that give
// "more codes than the code lengths allow" or "code lengths that leave codes
// unused" (but for no distance code, or a single one of one bit), "more
// length codes than there are", "a block with no end-of-block code", "a
// repeat with no length before it", "a repeat past the last code length",
// "a code that is not in the table", "a length code past the table" (286 or
// 287), "a distance before the start of the member", "the output would pass
// the member's size", "the stream ends short of the member's size", and
// "the packed bytes are too few for the member's size", found before any
// decoding when even the densest codes could not fill it.
//
// The member's bytes are the window: they are held whole, `size` of them
// from the start, and the copies reach back into them.
Unpacked Inflate64(std::span<const std::uint8_t> packed, std::size_t size);

}  // namespace qbbs

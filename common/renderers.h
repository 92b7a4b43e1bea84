// Small renderers that turn stored values into report texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fixed_text.h"

namespace qbbs {

// "Yes" for 1, "No " for 0; any other byte shows as its number,
// left-justified in the same 3 columns.
ShortText YesNoText(std::uint8_t value);

// A copy with "a" to "z" replaced by capitals; every other byte unchanged.
std::string UpperCased(std::string_view text);

// Eight characters, flag 1 (bit 0) first: "X" for a set flag, "-" otherwise.
ShortText FlagBitsText(std::uint8_t flags);

// `text` filled with spaces on the left (right) to `width`; a longer text
// is returned whole, as far as a ShortText holds.
ShortText RightJustified(std::string_view text, std::size_t width);
ShortText LeftJustified(std::string_view text, std::size_t width);

// A decimal number right-justified in `width` columns.
ShortText RightJustified(long long number, std::size_t width);

}  // namespace qbbs

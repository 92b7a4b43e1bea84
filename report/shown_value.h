// How the reports show a stored value, by the meaning its layout gives it
// (board/field_meaning.h): the texts and widths are the reports' own.
#pragma once

#include <array>
#include <cstddef>

#include "board/field_meaning.h"
#include "board/record_layout.h"
#include "common/fixed_text.h"

namespace qbbs {

// A stored integer shown by its meaning:
// - plain: the number;
// - Boolean: "Yes" for 1, "No " for 0, another byte as its number
//   left-justified in 3 columns;
// - a code: its name padded with spaces to the widest name of its table,
//   another code as its number left-justified in that width; a colour
//   (Meaning::Colour) is its name as it is, only black followed by a space,
//   and a number without a name shows bare;
// - days: seven letters, Sunday first, "Y" for a day of the set, "N"
//   otherwise;
// - flags: eight characters, flag 1 first, "X" for a set flag, "-" otherwise.
ShortText ShownInteger(long long value, const Meaning& meaning);

// A counted text: its characters.
template <std::size_t N>
ShortText ShownText(const CountedString<N>& text) {
  static_assert(N <= ShortText::Capacity, "a stored text fits a ShortText whole");
  return text.Text();
}

// Characters stored one per byte: as they are, whatever bytes they are.
template <std::size_t N>
ShortText ShownText(const std::array<char, N>& chars) {
  return std::string_view(chars.data(), chars.size());
}

}  // namespace qbbs

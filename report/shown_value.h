// How the reports show a stored value, by the meaning its layout gives it
// (board/field_meaning.h): the texts and widths are the reports' own.
#pragma once

#include "board/field_meaning.h"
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

}  // namespace qbbs

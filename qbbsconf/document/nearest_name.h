// The known name that a mistyped one was most likely meant to be, for a
// message's "did you mean ...?".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qbbs {

// The edits (a character put in, taken out or changed, or two neighbours
// swapped) that turn `from` into `to`: the Damerau-Levenshtein distance
// in its optimal-string-alignment form. A letter in the other case is a
// change.
std::size_t EditDistance(std::string_view from, std::string_view to);

// The name of `known` nearest to `given`, when it is at most two edits away
// and fewer than half as many as `given` has characters (so "-x" is not
// taken for "-h"); of several as near, the first.
// Nothing when `given` is itself known.
std::optional<std::string_view> NearestName(std::string_view given, std::span<const std::string_view> known);

// "; did you mean NAME?" for the name of `known` nearest to `given`; empty
// when none is near.
std::string DidYouMean(std::string_view given, std::span<const std::string_view> known);

}  // namespace qbbs

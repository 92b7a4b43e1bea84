// The JSON text of a document read into its value, with every way a text
// can fail to be one document named at its line and column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qbbsconf/json_values.h"

namespace qbbs {

// The deepest nesting of lists and objects a text may have; a document
// needs four levels.
inline constexpr std::size_t MaxNesting = 64;

// Where in a document a value is: the member names and list positions that
// lead to it from the top.
using MemberPath = std::vector<std::variant<std::string, std::size_t>>;

struct ParsedText {
  Json value;
  std::string problem;   // empty when the text is one JSON value
  MemberPath duplicate;  // set when an object names a member twice: its path, that member last
};

// Parses `text` as one JSON value with nothing but white space after it (a
// NUL byte is no white space). The first problem found, in the words
// "parse error at line L, column C: ...", or the first member that an
// object names twice, which the parser would otherwise let the last one
// win silently.
ParsedText ParseText(std::string_view text);

}  // namespace qbbs

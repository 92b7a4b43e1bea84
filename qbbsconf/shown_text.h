// Texts from outside the program (a document's texts and member names, file
// names, the command line) on their way into a message.
#pragma once

#include <string>
#include <string_view>

namespace qbbs {

// `text` with every control character escaped, so that a message cannot
// drive the terminal it is shown on: C0 controls, DEL and the C1 controls
// U+0080 to U+009F as \u001b, and each byte that is no part of UTF-8 as
// \x9b. Everything else, other letters included, is kept.
std::string Shown(std::string_view text);

}  // namespace qbbs

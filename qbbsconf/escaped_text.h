// Names from archives and folders on their way into a message.
#pragma once

#include <string>
#include <string_view>

namespace qbbs {

// `text` with each control byte (below 32, and 127) and each backslash
// written as \xNN, so that a name can neither end a message's line nor send
// escape codes to a terminal, and the name can still be told exactly.
std::string Escaped(std::string_view text);

}  // namespace qbbs

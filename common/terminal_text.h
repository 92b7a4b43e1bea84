// Text from outside the program (paths) on its way to a terminal.
#pragma once

#include <string>
#include <string_view>

namespace qbbs {

// `text` with each control byte (below 32, and 127) shown as '?', so that a
// path cannot send escape codes to the terminal; every other byte is kept.
std::string ShownOnTerminal(std::string_view text);

// `text` as it is to be written on a stream: changed as above when the
// stream is a terminal, unchanged when it is redirected.
std::string ShownOn(bool terminal, std::string_view text);

}  // namespace qbbs

// Names between the program, which holds every text as UTF-8, and Windows,
// which gives and takes them as UTF-16: never through the ANSI code page,
// which cannot hold every name a folder may.
#pragma once

#include <string>
#include <string_view>

namespace qbbs::platform {

// `utf8` as UTF-16; bytes that are no UTF-8 each become U+FFFD.
std::wstring WideOf(std::string_view utf8);
// `wide` as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8Of(std::wstring_view wide);

}  // namespace qbbs::platform

/*
 * Copies the text byte by byte, writing some bytes as four characters: a line feed, byte 10,
 * becomes \x0a.
 */
#include "qbbsconf/escaped_text.h"

namespace qbbs {

std::string Escaped(std::string_view text) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so that bytes from 128 up are not negative, and pass unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '\\') {
      escaped += "\\x";
      escaped += Digits[byte >> 4];
      escaped += Digits[byte & 15];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace qbbs

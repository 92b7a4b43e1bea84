#include "qbbsconf/shown_text.h"

#include <cstdint>

namespace qbbs {
namespace {

constexpr char Digits[] = "0123456789abcdef";

void AppendEscape(std::string& out, std::string_view prefix, std::uint8_t value) {
  out.append(prefix);
  if (prefix == "\\u") out.append("00");
  out.push_back(Digits[value >> 4]);
  out.push_back(Digits[value & 15]);
}

// The length of the UTF-8 sequence that starts `text`, 0 when it is none.
std::size_t SequenceLength(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) return 0;
  }
  const auto second = static_cast<std::uint8_t>(text.size() > 1 ? text[1] : 0);
  // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string Shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const std::size_t length = SequenceLength(text);
    if (length == 0) {
      AppendEscape(out, "\\x", lead);
      text.remove_prefix(1);
    } else if (length == 1 && (lead < 0x20 || lead == 0x7F)) {
      AppendEscape(out, "\\u", lead);
      text.remove_prefix(1);
    } else if (length == 2 && lead == 0xC2 && static_cast<std::uint8_t>(text[1]) < 0xA0) {
      AppendEscape(out, "\\u", static_cast<std::uint8_t>(text[1]));
      text.remove_prefix(2);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace qbbs

#include "qbbsconf/store/location_text.h"

#include "qbbsconf/document/json_values.h"

namespace qbbs {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string LocationText(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = Utf8SequenceLength(bytes);
    if (length == 0 || bytes.front() == '%') {
      const auto byte = static_cast<unsigned char>(bytes.front());
      text += '%';
      text += Digits[byte >> 4];
      text += Digits[byte & 0xf];
      bytes.remove_prefix(1);
    } else {
      text.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
  return text;
}

std::optional<std::string> LocationBytes(std::string_view text) {
  std::string bytes;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
      any = true;
    } else {
      bytes += text[i];
    }
  }
  if (!any) return std::nullopt;
  return bytes;
}

}  // namespace qbbs

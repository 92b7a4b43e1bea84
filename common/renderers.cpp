#include "common/renderers.h"

namespace qbbs {

ShortText YesNoText(std::uint8_t value) {
  if (value == 0) return std::string_view("No ");
  if (value == 1) return std::string_view("Yes");
  return LeftJustified(NumberText(value), 3);
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

ShortText FlagBitsText(std::uint8_t flags) {
  ShortText text(8, '-');
  for (int bit = 7; bit >= 0; --bit) {
    if (flags & (1u << bit)) text[bit] = 'X';
  }
  return text;
}

ShortText RightJustified(std::string_view text, std::size_t width) {
  ShortText result;
  if (text.size() < width) result.Append(width - text.size(), ' ');
  result.Append(text);
  return result;
}

ShortText LeftJustified(std::string_view text, std::size_t width) {
  ShortText result(text);
  if (result.size() < width) result.Append(width - result.size(), ' ');
  return result;
}

ShortText RightJustified(long long number, std::size_t width) { return RightJustified(NumberText(number), width); }

}  // namespace qbbs

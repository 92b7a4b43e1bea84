#include "renderers.h"

namespace qbbs {

std::string YesNoText(std::uint8_t value) {
  static constexpr std::string_view Texts[] = {"No ", "Yes"};
  return CodeText(Texts, value, 3);
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string FlagBitsText(std::uint8_t flags) {
  std::string text = "--------";
  for (int bit = 7; bit >= 0; --bit) {
    if (flags & (1u << bit)) text[bit] = 'X';
  }
  return text;
}

std::string ColourName(long colour) {
  if (colour >= 0 && colour < 16) return std::string(ColourNames[colour]);
  return std::to_string(colour);
}

std::string RightJustified(std::string_view text, std::size_t width) {
  std::string result;
  if (text.size() < width) result.assign(width - text.size(), ' ');
  result.append(text);
  return result;
}

std::string LeftJustified(std::string_view text, std::size_t width) {
  std::string result(text);
  if (result.size() < width) result.append(width - result.size(), ' ');
  return result;
}

std::string RightJustified(long long number, std::size_t width) {
  return RightJustified(std::to_string(number), width);
}

}  // namespace qbbs

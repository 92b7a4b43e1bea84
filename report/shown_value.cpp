#include "report/shown_value.h"

#include <algorithm>

#include "board/code_tables.h"
#include "common/renderers.h"

namespace qbbs {
namespace {

ShortText CodeShown(long long code, std::span<const std::string_view> names) {
  std::size_t width = 0;
  for (std::string_view name : names) width = std::max(width, name.size());
  if (code >= 0 && static_cast<std::size_t>(code) < names.size()) {
    return LeftJustified(names[static_cast<std::size_t>(code)], width);
  }
  return LeftJustified(NumberText(code), width);
}

// The colours keep the original report's texts: black alone is padded.
ShortText ColourShown(long long colour) {
  if (colour < 0 || colour >= static_cast<long long>(std::size(ColourNames))) return NumberText(colour);
  ShortText text(ColourNames[colour]);
  if (colour == 0) text.Append(" ");
  return text;
}

ShortText DaysShown(long long days) {
  ShortText text(7, 'N');
  for (int bit = 0; bit < 7; ++bit) {
    if (days & (1 << bit)) text[static_cast<std::size_t>(bit)] = 'Y';
  }
  return text;
}

}  // namespace

ShortText ShownInteger(long long value, const Meaning& meaning) {
  switch (meaning.kind) {
    case Meaning::Kind::Plain:
      break;
    case Meaning::Kind::Boolean:
      if (value == 0 || value == 1) return YesNoText(static_cast<std::uint8_t>(value));
      return LeftJustified(NumberText(value), 3);
    case Meaning::Kind::Code:
      if (meaning.codeNames.data() == Meaning::Colour.codeNames.data()) return ColourShown(value);
      return CodeShown(value, meaning.codeNames);
    case Meaning::Kind::Days:
      return DaysShown(value);
    case Meaning::Kind::Flags:
      return FlagBitsText(static_cast<std::uint8_t>(value));
  }
  return NumberText(value);
}

}  // namespace qbbs

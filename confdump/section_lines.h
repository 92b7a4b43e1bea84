// The line forms the sections of the configuration report share.
#pragma once

#include <span>
#include <string_view>

#include "board/config_record.h"
#include "common/fixed_text.h"

namespace qbbs {

class TextStream;

// A label and how its value is shown; the value follows the label directly.
struct ValueLine {
  std::string_view label;
  ShortText (*value)(const ConfigRecord&);
};

// A name line, then the value after a short prefix on the next line.
struct TwoLineItem {
  std::string_view name;
  std::string_view prefix;
  ShortText (*value)(const ConfigRecord&);
};

// A space, the byte 0x04, a space and the title.
void WriteSectionHeader(TextStream& report, std::string_view title);
void WriteValueLines(TextStream& report, std::span<const ValueLine> lines, const ConfigRecord& record);
void WriteTwoLineItems(TextStream& report, std::span<const TwoLineItem> items, const ConfigRecord& record);
// Every section ends with one empty line.
void EndSection(TextStream& report);

template <std::size_t N>
ShortText Text(const CountedString<N>& text) {
  static_assert(N <= ShortText::Capacity, "a stored text fits a ShortText whole");
  return text.Text();
}

}  // namespace qbbs

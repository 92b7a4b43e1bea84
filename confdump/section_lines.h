// The line forms the sections of the configuration report share, printed
// from the fields' texts (report/shown_fields.h).
#pragma once

#include <span>
#include <string_view>

#include "board/config_record.h"
#include "confdump/config_lines.h"
#include "report/line_printing.h"
#include "report/shown_fields.h"

namespace qbbs {

class TextStream;

using ConfigShown = ShownFields<ConfigRecord>;

// A space, the byte 0x04, a space and the title.
void WriteSectionHeader(TextStream& report, std::string_view title);
void WriteTwoLineItems(TextStream& report, std::span<const TwoLineItem> items, const ConfigShown& shown);
// Every section ends with one empty line.
void EndSection(TextStream& report);

}  // namespace qbbs

/*
 * Prints the pieces that the report's sections are built from: a marked title, items of two lines
 * each and the closing empty line.
 */
#include "confdump/section_lines.h"

#include "common/text_stream.h"

namespace qbbs {

// The space after \x04 also ends the hex escape, which would otherwise take in any hex digits that
// followed.
void WriteSectionHeader(TextStream& report, std::string_view title) { report.Line(" \x04 ", title); }

void WriteTwoLineItems(TextStream& report, std::span<const TwoLineItem> items, const ConfigShown& shown) {
  for (const TwoLineItem& item : items) {
    report.Line(item.name);
    report.Line(item.prefix, shown[item.field]);
  }
}

void EndSection(TextStream& report) { report.EndLine(); }

}  // namespace qbbs

#include "confdump/section_lines.h"

#include "common/text_stream.h"

namespace qbbs {

void WriteSectionHeader(TextStream& report, std::string_view title) { report.Line(" \x04 ", title); }

void WriteValueLines(TextStream& report, std::span<const ValueLine> lines, const ConfigRecord& record) {
  for (const ValueLine& line : lines) {
    report.Line(line.label, line.value(record));
  }
}

void WriteTwoLineItems(TextStream& report, std::span<const TwoLineItem> items, const ConfigRecord& record) {
  for (const TwoLineItem& item : items) {
    report.Line(item.name);
    report.Line(item.prefix, item.value(record));
  }
}

void EndSection(TextStream& report) { report.EndLine(); }

}  // namespace qbbs

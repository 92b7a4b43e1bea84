// Printing a table of report lines from the fields' texts.
#pragma once

#include <span>

#include "common/text_stream.h"
#include "report/field_lines.h"
#include "report/shown_fields.h"

namespace qbbs {

// Each line's label and its field's text.
template <class Record>
void WriteFieldLines(TextStream& report, std::span<const FieldLine<Record>> lines, const ShownFields<Record>& shown) {
  for (const FieldLine<Record>& line : lines) report.Line(line.label, shown[line.field]);
}

// The five lines of a security block: its level, then the flag sets A to D.
template <class Record>
void WriteSecurityLines(TextStream& report, const SecurityLines<Record>& block, const ShownFields<Record>& shown) {
  report.Line(block.labels.level, shown[block.level]);
  report.Line(block.labels.flagsA, shown[block.flagsA]);
  report.Line(block.labels.flagsB, shown[block.flagsB]);
  report.Line(block.labels.flagsC, shown[block.flagsC]);
  report.Line(block.labels.flagsD, shown[block.flagsD]);
}

}  // namespace qbbs

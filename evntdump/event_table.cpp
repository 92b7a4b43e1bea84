/*
 * Prints the event schedule as a fixed-width table. Rows take their columns from EventColumns,
 * while the heading line is a literal, so a changed width or column must be carried over to it by
 * hand. Each row is written as soon as its record is read.
 */
#include "evntdump/event_table.h"

#include "board/board_files.h"
#include "board/record_reading.h"
#include "common/renderers.h"
#include "common/text_stream.h"
#include "evntdump/event_lines.h"
#include "report/shown_fields.h"

namespace qbbs {

// The widths add up to 6 + 14 + 5 + 10 + 11 + 19 = 65 characters.
ShortText EventRow(int eventNumber, const EventRecord& event) {
  const ShownFields<EventRecord> shown(event);
  ShortText row = RightJustified(eventNumber, EventNumberWidth);
  for (const EventColumn& column : EventColumns) row.Append(RightJustified(shown[column.field], column.width));
  return row;
}

bool WriteEventTable(TextStream& report, RecordSource& events) {
  report.EndLine();
  report.Line(ShortText(21, ' ').Append("System Event Configuration"));
  report.EndLine();
  report.Line("  Event #   Status    Time    Forced   Errorlevel    Days:SMTWTFS   ");
  report.Line(ShortText(" ").Append(72, '-'));
  return ForEachRecord(EventFile, events,
                       [&](int eventNumber, const EventRecord& event) { report.Line(EventRow(eventNumber, event)); });
}

}  // namespace qbbs

#include "evntdump/event_table.h"

#include "board/code_tables.h"
#include "board/record_reading.h"
#include "common/renderers.h"
#include "common/text_stream.h"

namespace qbbs {

ShortText EventStatusText(std::uint8_t status) { return CodeText(EventStatusTexts, status); }

ShortText DaysText(std::uint8_t days) {
  ShortText text(7, 'D');
  for (int bit = 6; bit >= 0; --bit) text[bit] = (days & (1u << bit)) ? 'Y' : 'N';
  return text;
}

ShortText EventRow(int eventNumber, const EventRecord& event) {
  ShortText row = RightJustified(eventNumber, 6);
  row.Append(RightJustified(EventStatusText(event.status), 14));
  row.Append(RightJustified(event.time, 5));
  row.Append(RightJustified(YesNoText(event.forced), 10));
  row.Append(RightJustified(event.errorLevel, 11));
  row.Append(RightJustified(DaysText(event.days), 19));
  return row;
}

bool WriteEventTable(TextStream& report, RecordSource& events) {
  report.EndLine();
  report.Line(ShortText(21, ' ').Append("System Event Configuration"));
  report.EndLine();
  report.Line("  Event #   Status    Time    Forced   Errorlevel    Days:SMTWTFS   ");
  report.Line(ShortText(" ").Append(72, '-'));
  return ForEachRecord<EventRecord>(
      events, MaxEvents, [&](int eventNumber, const EventRecord& event) { report.Line(EventRow(eventNumber, event)); });
}

}  // namespace qbbs

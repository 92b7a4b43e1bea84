#include "event_table.h"


#include "record_source.h"
#include "renderers.h"
#include "text_stream.h"

namespace qbbs {

std::string EventStatusText(std::uint8_t status) {
  return CodeText(EventStatusTexts, status, 8);
}

std::string DaysText(std::uint8_t days) {
  std::string text = "DDDDDDD";
  for (int bit = 6; bit >= 0; --bit) text[bit] = (days & (1u << bit)) ? 'Y' : 'N';
  return text;
}

std::string EventRow(int eventNumber, const EventRecord& event) {
  std::string row = RightJustified(eventNumber, 6);
  row += RightJustified(EventStatusText(event.status), 14);
  row += RightJustified(event.time, 5);
  row += RightJustified(YesNoText(event.forced), 10);
  row += RightJustified(event.errorLevel, 11);
  row += RightJustified(DaysText(event.days), 19);
  return row;
}

bool WriteEventTable(TextStream& report, RecordSource& events) {
  report.EndLine();
  report.Line(std::string(21, ' ') + "System Event Configuration");
  report.EndLine();
  report.Line("  Event #   Status    Time    Forced   Errorlevel    Days:SMTWTFS   ");
  report.Line(" " + std::string(72, '-'));
  return ForEachRecord<EventRecord>(events, MaxEvents, [&](int eventNumber, const EventRecord& event) {
    report.Line(EventRow(eventNumber, event));
  });
}

}  // namespace qbbs

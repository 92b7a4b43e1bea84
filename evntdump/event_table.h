// The event table of the EVNTDUMP report.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/event_record.h"
#include "common/fixed_text.h"

namespace qbbs {

class RecordSource;
class TextStream;

// "Deleted ", "Enabled " or "Disabled"; another status shows as its number,
// left-justified in the same 8 columns.
ShortText EventStatusText(std::uint8_t status);

// Seven letters, Sunday first: "Y" for a day of the event, "N" otherwise.
ShortText DaysText(std::uint8_t days);

// One table row: the event number and the fields right-justified in their
// columns, with no separators.
ShortText EventRow(int eventNumber, const EventRecord& event);

// The title, header, rule and one row per event 1 to 30, read from
// `events`. Returns false when a record cannot be read; the rows before it
// have then been written.
bool WriteEventTable(TextStream& report, RecordSource& events);

}  // namespace qbbs

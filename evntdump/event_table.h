// The event table of the EVNTDUMP report.
#pragma once

#include "board/event_record.h"
#include "common/fixed_text.h"

namespace qbbs {

class RecordSource;
class TextStream;

// One table row: the event number and the fields right-justified in their
// columns (event_lines.h), with no separators.
ShortText EventRow(int eventNumber, const EventRecord& event);

// The title, header, rule and one row per event 1 to 30, read from
// `events`. Returns false when a record cannot be read; the rows before it
// have then been written.
bool WriteEventTable(TextStream& report, RecordSource& events);

}  // namespace qbbs

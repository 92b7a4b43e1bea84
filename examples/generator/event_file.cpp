/*
 * Lays out each event as a 19-byte record and joins the records in list order.
 */
#include "examples/generator/event_file.h"

namespace qbbs::build {

Bytes EventRecordBytes(const EventFields& event) {
  RecordBuilder record(EventBytes);
  // The fields are packed without padding, so the four-byte time starts at offset 1.
  record.U8(0, event.status).I32(1, event.time).U8(5, event.errorLevel).U8(6, event.days).U8(7, event.forced);
  for (std::size_t offset = 8; offset < EventBytes; ++offset) record.U8(offset, event.filler);
  return record.Get();
}

Bytes EventFileBytes(const std::vector<EventFields>& events) { return FileOf(events, EventRecordBytes); }

}  // namespace qbbs::build

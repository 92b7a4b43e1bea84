// Arbitrary bytes as EVENTCFG.DAT, through the event table into memory.
#include <cstdint>

#include "common/record_source.h"
#include "common/text_stream.h"
#include "evntdump/event_table.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qbbs::MemoryRecords events({data, size});
  qbbs::TextStream report;
  const bool complete = qbbs::WriteEventTable(report, events);

  // Five lines of title and header, then one row per whole record; the
  // table is complete when all 30 records are there.
  const std::size_t rows = qbbs::fuzz::CountAreas(data, size, qbbs::EventRecordSize, qbbs::MaxEvents).records;
  qbbs::fuzz::Expect(report.Held(), 5 + rows, complete, rows == static_cast<std::size_t>(qbbs::MaxEvents), data, size);
  return 0;
}

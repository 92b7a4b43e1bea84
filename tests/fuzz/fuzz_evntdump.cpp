// Arbitrary bytes as EVENTCFG.DAT, through the event table into memory.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "event_table.h"
#include "record_source.h"
#include "text_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qbbs::MemoryRecords events({data, size});
  qbbs::TextStream report;
  const bool complete = qbbs::WriteEventTable(report, events);

  // Five lines of title and header, then one row per whole record, every
  // line ended by CR LF; the table is complete when all 30 records are there.
  const std::size_t records = size / qbbs::EventRecordSize;
  const std::size_t rows = records < qbbs::MaxEvents ? records : qbbs::MaxEvents;
  const std::string& text = report.Held();
  std::size_t lineEnds = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lineEnds;
  if (complete != (rows == qbbs::MaxEvents) || lineEnds != 5 + rows || !text.ends_with("\r\n")) std::abort();
  return 0;
}

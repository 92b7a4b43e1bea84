// Arbitrary bytes as MSGCFG.DAT, through the message area report into memory.
#include <cstdint>

#include "fuzz_check.h"
#include "msg_area_report.h"
#include "record_source.h"
#include "text_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qbbs::MemoryRecords areas({data, size});
  qbbs::TextStream report;
  const bool complete = qbbs::WriteAllAreas(report, areas);

  // 38 lines for every area in use among the whole records read.
  const auto count = qbbs::fuzz::CountAreas(data, size, qbbs::MsgAreaRecordSize, qbbs::MaxMsgAreas);
  qbbs::fuzz::Expect(report.Held(), 38 * count.inUse, complete, count.records == static_cast<std::size_t>(qbbs::MaxMsgAreas), data, size);
  return 0;
}

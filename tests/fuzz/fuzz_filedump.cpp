// Arbitrary bytes as FILECFG.DAT, through the file area report into memory.
#include <cstdint>

#include "file_area_report.h"
#include "fuzz_check.h"
#include "record_source.h"
#include "text_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qbbs::MemoryRecords areas({data, size});
  qbbs::TextStream report;
  const bool complete = qbbs::WriteAllFileAreas(report, areas);

  // 27 lines for every area in use among the whole records read.
  const auto count = qbbs::fuzz::CountAreas(data, size, qbbs::FileAreaRecordSize, qbbs::MaxFileAreas);
  qbbs::fuzz::Expect(report.Held(), 27 * count.inUse, complete, count.records == static_cast<std::size_t>(qbbs::MaxFileAreas), data, size);
  return 0;
}

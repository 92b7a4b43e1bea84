// Arbitrary bytes as QUICKCFG.DAT, through the nine sections into memory.
#include <cstdint>

#include "board/config_record.h"
#include "common/record_source.h"
#include "common/text_stream.h"
#include "confdump/config_sections.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qbbs::MemoryRecords file({data, size});
  qbbs::TextStream report;
  const auto record = qbbs::ReadConfigRecord(file);
  if (record) qbbs::WriteConfigSections(report, *record);

  // The nine sections always have the same 153 lines, whatever they hold.
  constexpr std::size_t SectionLines = 153;
  qbbs::fuzz::Expect(report.Held(), record ? SectionLines : 0, record.has_value(), size >= qbbs::ConfigRecordSize, data,
                     size);
  return 0;
}

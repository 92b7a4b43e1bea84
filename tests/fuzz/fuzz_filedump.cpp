// Arbitrary bytes as FILECFG.DAT, through the file area report into memory.
#include <cstdint>

#include "filedump/file_area_report.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // 27 lines for every area in use among the whole records read.
  qbbs::fuzz::CheckAreaReport(data, size, qbbs::WriteAllFileAreas, qbbs::FileAreaRecordSize, qbbs::MaxFileAreas, 27);
  return 0;
}

// Arbitrary bytes as MSGCFG.DAT, through the message area report into memory.
#include <cstdint>

#include "maildump/msg_area_report.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // 38 lines for every area in use among the whole records read.
  qbbs::fuzz::CheckAreaReport(data, size, qbbs::WriteAllAreas, qbbs::MsgAreaRecordSize, qbbs::MaxMsgAreas, 38);
  return 0;
}

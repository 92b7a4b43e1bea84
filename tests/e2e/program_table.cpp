#include "program_table.h"

#include "event_file.h"
#include "record_builder.h"

namespace qbbs::test {
namespace {

using build::Bytes;

void LayOutEvntdumpBoard(const std::filesystem::path& folder) {
  build::WriteFile(folder / "QUICKCFG.DAT", Bytes(2084));  // located, never read
  std::vector<build::EventFields> events(30);
  events[0] = {.status = 1, .time = 180, .errorLevel = 50, .days = 127, .forced = 1};
  events[1] = {.status = 2, .time = 1380, .errorLevel = 80, .days = 32};
  events[29] = {.status = 1, .time = 1425, .errorLevel = 255, .days = 64, .filler = 0xA5};
  build::WriteFile(folder / "EVENTCFG.DAT", build::EventFileBytes(events));
}

}  // namespace

const std::vector<ProgramCase>& ProgramCases() {
  static const std::vector<ProgramCase> cases = {
      {"evntdump", "275VORAR.OUT", "EVENTCFG.DAT", build::EventBytes, 30, LayOutEvntdumpBoard},
  };
  return cases;
}

}  // namespace qbbs::test

/*
 * Lists the programs under test as table rows and supplies, for each, a function that writes a
 * small board of configuration files into a folder. A caller takes a row from ProgramCases and
 * passes a folder to its layOutBoard pointer before running the program on it. The layout
 * functions set a few fields and leave the rest at their defaults, and the generator helpers turn
 * the records into file bytes. Record counts in the layouts and in the rows have to agree.
 */
#include "tests/e2e/program_table.h"

#include "examples/generator/config_file.h"
#include "examples/generator/event_file.h"
#include "examples/generator/file_area_file.h"
#include "examples/generator/msg_area_file.h"
#include "examples/generator/record_builder.h"

namespace qbbs::test {
namespace {

using build::Bytes;

void LayOutEvntdumpBoard(const std::filesystem::path& folder) {
  build::WriteFile(folder / "QUICKCFG.DAT", Bytes(2084));  // located, never read
  // The 30 elements match recordsRead in the evntdump row; with entry 29 filled, the last record
  // differs from the default ones before it.
  std::vector<build::EventFields> events(30);
  events[0] = {.status = 1, .time = 180, .errorLevel = 50, .days = 127, .forced = 1};
  events[1] = {.status = 2, .time = 1380, .errorLevel = 80, .days = 32};
  events[29] = {.status = 1, .time = 1425, .errorLevel = 255, .days = 64, .filler = 0xA5};
  build::WriteFile(folder / "EVENTCFG.DAT", build::EventFileBytes(events));
}

void LayOutConfdumpBoard(const std::filesystem::path& folder) {
  // Designated initializers have to follow the order in which the fields are declared; fields not
  // named keep their defaults.
  build::WriteFile(folder / "QUICKCFG.DAT", build::ConfigRecordBytes({.comPort = 2,
                                                                      .modemInitString = "ATZ|",
                                                                      .menusPath = "C:\\QBBS\\MENUS\\",
                                                                      .defaultOrigin = "A small board",
                                                                      .matrix = {{{.zone = 2, .net = 250, .node = 10}}},
                                                                      .sysopSecurity = {.level = 65535, .flagsA = 0xFF},
                                                                      .sysopName = "Ada Sysop",
                                                                      .systemName = "Small Board"}));
}

void LayOutMaildumpBoard(const std::filesystem::path& folder) {
  std::vector<build::MsgAreaFields> areas(200);
  areas[0] = {.areaName = "Netmail", .mailType = 1, .originLine = "A small board"};
  // Index 199 is the last of the 200 records that the maildump row counts as a complete run.
  areas[199] = {.areaName = "Local chat", .messageStatus = 2, .maxMessages = 40000};
  build::WriteFile(folder / "MSGCFG.DAT", build::MsgAreaFileBytes(areas));
}

void LayOutFiledumpBoard(const std::filesystem::path& folder) {
  build::WriteFile(folder / "QUICKCFG.DAT", Bytes(2084));  // opened, never read
  std::vector<build::FileAreaFields> areas(200);
  areas[6] = {.areaName = "Utilities", .filePath = "D:\\FILES\\UTIL\\", .allowUploads = 1};
  build::WriteFile(folder / "FILECFG.DAT", build::FileAreaFileBytes(areas));
}

}  // namespace

const std::vector<ProgramCase>& ProgramCases() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const std::vector<ProgramCase> cases = {
      {"confdump", "275ZIV.OUT", "QUICKCFG.DAT", build::ConfigBytes, 1, LayOutConfdumpBoard},
      {"maildump", "275ZOZ.OUT", "MSGCFG.DAT", build::MsgAreaBytes, 200, LayOutMaildumpBoard},
      {"filedump", "275DARU.OUT", "FILECFG.DAT", build::FileAreaBytes, 200, LayOutFiledumpBoard},
      {"evntdump", "275VORAR.OUT", "EVENTCFG.DAT", build::EventBytes, 30, LayOutEvntdumpBoard},
  };
  return cases;
}

}  // namespace qbbs::test

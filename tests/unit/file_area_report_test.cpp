#include "filedump/file_area_report.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/record_source.h"
#include "common/text_stream.h"
#include "examples/generator/file_area_file.h"
#include "tests/support/report_lines.h"

namespace qbbs {
namespace {

using test::Lines;
using test::SplitLines;

using build::FileAreaFields;

std::string BlockOf(int areaNumber, const build::Bytes& bytes) {
  TextStream report;
  WriteFileAreaBlock(report, areaNumber, DecodeRecord<FileAreaRecord>(bytes));
  return report.Held();
}

std::vector<std::string> BlockLines(int areaNumber, const FileAreaFields& fields) {
  return SplitLines(BlockOf(areaNumber, build::FileAreaRecordBytes(fields)));
}

TEST(WriteFileAreaBlock, WritesAllTwentySevenLinesWithEachSecurityFromItsOwnBytes) {
  FileAreaFields area{.areaName = "Utilities",
                      .filePath = "C:\\FILES\\UTIL\\",
                      .listPath = "C:\\FILES\\UTIL\\FILES.BBS",
                      .allowUploads = 1,
                      .download = {.level = 100, .flagsA = 0x01, .flagsB = 0x02, .flagsC = 0x04, .flagsD = 0x80},
                      .search = {.level = 200, .flagsA = 0x03, .flagsB = 0x10, .flagsC = 0x20, .flagsD = 0x40},
                      .fileTemplate = {.level = 300, .flagsA = 0xFF, .flagsB = 0x00, .flagsC = 0x81, .flagsD = 0x08},
                      .filler = 0xEE};
  EXPECT_EQ(BlockOf(7, build::FileAreaRecordBytes(area)),
            Lines({"",
                   "- File area   7",
                   "",
                   "  File area name             : Utilities",
                   "  File path                  : C:\\FILES\\UTIL\\",
                   "  List path                  : C:\\FILES\\UTIL\\FILES.BBS",
                   "  Allow uploads              : Yes",
                   "  Ignore K file ratio        : No ",
                   "  Ignore Ratios in this area : No ",
                   "   File Down Load Security   : 100",
                   "   D/l     flags  - A flag   : X-------",
                   "                    B flag   : -X------",
                   "                    C flag   : --X-----",
                   "                    D flag   : -------X",
                   "",
                   "   File Search Security      : 200",
                   "   Search  flags  - A flag   : XX------",
                   "                    B flag   : ----X---",
                   "                    C flag   : -----X--",
                   "                    D flag   : ------X-",
                   "",
                   "   File Templete Security    : 300",
                   "   Templete flags - A flag   : XXXXXXXX",
                   "                    B flag   : --------",
                   "                    C flag   : X------X",
                   "                    D flag   : ---X----",
                   ""}));
}

TEST(WriteFileAreaBlock, HeadingRightAlignsTheAreaNumberInThreeColumns) {
  struct Case {
    int number;
    const char* heading;
  };
  for (const Case& c : {Case{1, "- File area   1"}, Case{7, "- File area   7"}, Case{42, "- File area  42"},
                        Case{200, "- File area 200"}}) {
    EXPECT_EQ(BlockLines(c.number, {.areaName = "Area"})[1], c.heading) << c.number;
  }
}

TEST(WriteFileAreaBlock, EachSwitchShowsItsOwnByte) {
  // Lines 7, 8 and 9: allow uploads, ignore K file ratio, ignore ratios.
  struct Case {
    FileAreaFields fields;
    const char* uploads;
    const char* kFileRatio;
    const char* ratios;
  };
  const Case cases[] = {
      {{.areaName = "A", .allowUploads = 1}, "Yes", "No ", "No "},
      {{.areaName = "A", .ignoreKFileRatio = 1}, "No ", "Yes", "No "},
      {{.areaName = "A", .ignoreRatios = 1}, "No ", "No ", "Yes"},
      {{.areaName = "A", .allowUploads = 2, .ignoreKFileRatio = 255, .ignoreRatios = 1}, "2  ", "255", "Yes"},
  };
  for (const Case& c : cases) {
    auto lines = BlockLines(1, c.fields);
    EXPECT_EQ(lines[6], std::string("  Allow uploads              : ") + c.uploads);
    EXPECT_EQ(lines[7], std::string("  Ignore K file ratio        : ") + c.kFileRatio);
    EXPECT_EQ(lines[8], std::string("  Ignore Ratios in this area : ") + c.ratios);
  }
}

TEST(WriteFileAreaBlock, NameOfSixtySixCharactersLeavesThePathAtByteSixtySeven) {
  const std::string name = "Shareware Collection Vol. 3 - Utilities, Archivers and Disk Tools!";
  ASSERT_EQ(name.size(), 66u);
  auto lines = BlockLines(1, {.areaName = name, .filePath = "D:\\SHARE\\", .listPath = "D:\\SHARE\\FILES.BBS"});
  EXPECT_EQ(lines[3], "  File area name             : " + name);
  EXPECT_EQ(lines[4], "  File path                  : D:\\SHARE\\");
  EXPECT_EQ(lines[5], "  List path                  : D:\\SHARE\\FILES.BBS");
}

TEST(WriteFileAreaBlock, LevelBytesFFFFShowAsSixtyFiveThousand) {
  build::Bytes bytes = build::FileAreaRecordBytes({.areaName = "A"});
  for (std::size_t levelAt : {204u, 205u, 210u, 211u, 216u, 217u}) bytes[levelAt] = 0xFF;
  auto lines = SplitLines(BlockOf(1, bytes));
  EXPECT_EQ(lines[9], "   File Down Load Security   : 65535");
  EXPECT_EQ(lines[15], "   File Search Security      : 65535");
  EXPECT_EQ(lines[21], "   File Templete Security    : 65535");
}

TEST(WriteFileAreaBlock, LengthByteAboveSixtySixIsCutAtTheField) {
  // Each text is filled to its 66 characters; a damaged length byte must not
  // take in the next field's bytes, or run past the end of the record.
  const std::string full(66, 'x');
  struct Case {
    std::size_t lengthAt;
    std::size_t line;
    const char* label;
  };
  for (const Case& c : {Case{0, 3, "  File area name             : "}, Case{67, 4, "  File path                  : "},
                        Case{134, 5, "  List path                  : "}}) {
    build::Bytes bytes = build::FileAreaRecordBytes(
        {.areaName = full, .filePath = full, .listPath = full, .allowUploads = 1, .filler = 'y'});
    bytes[c.lengthAt] = 255;
    EXPECT_EQ(SplitLines(BlockOf(1, bytes))[c.line], c.label + full) << c.lengthAt;
  }
}

TEST(WriteAllFileAreas, WritesTheAreasInUseAndSkipsTheOthers) {
  std::vector<FileAreaFields> areas(201);
  areas[0] = {.areaName = "First", .filePath = "C:\\ONE\\"};
  // Not in use: its other bytes are never shown.
  areas[1] = {.filePath = "C:\\TWO\\", .allowUploads = 1, .download = {.level = 9}, .filler = 0xFF};
  areas[2] = {.areaName = "Third", .ignoreRatios = 1};
  areas[199] = {.areaName = "Last", .listPath = "C:\\LAST\\FILES.BBS"};
  areas[200] = {.areaName = "Beyond the two hundred"};
  auto bytes = build::FileAreaFileBytes(areas);
  MemoryRecords source(bytes);
  TextStream report;
  ASSERT_TRUE(WriteAllFileAreas(report, source));
  EXPECT_EQ(report.Held(), BlockOf(1, build::FileAreaRecordBytes(areas[0])) +
                               BlockOf(3, build::FileAreaRecordBytes(areas[2])) +
                               BlockOf(200, build::FileAreaRecordBytes(areas[199])));
}

TEST(WriteAllFileAreas, StopsAtTheFirstIncompleteRecord) {
  std::vector<FileAreaFields> areas(201);
  for (std::size_t i = 0; i < areas.size(); ++i) areas[i].areaName = "Area " + std::to_string(i + 1);
  const auto all = build::FileAreaFileBytes(areas);
  struct Case {
    std::size_t size;
    bool complete;
    std::size_t blocks;
  };
  const Case cases[] = {{0, false, 0},
                        {233, false, 0},
                        {234, false, 1},
                        {234 * 150, false, 150},
                        {234 * 150 + 1, false, 150},
                        {234 * 200 - 1, false, 199},
                        {234 * 200, true, 200},
                        {234 * 200 + 17, true, 200}};
  for (const Case& c : cases) {
    build::Bytes bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.size));
    MemoryRecords source(bytes);
    TextStream report;
    EXPECT_EQ(WriteAllFileAreas(report, source), c.complete) << c.size;
    auto lines = SplitLines(report.Held());
    ASSERT_EQ(lines.size(), 27 * c.blocks) << c.size;
    if (c.blocks > 0) {
      EXPECT_EQ(lines[lines.size() - 27 + 3], "  File area name             : Area " + std::to_string(c.blocks));
    }
  }
}

}  // namespace
}  // namespace qbbs

#include "maildump/msg_area_report.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/record_source.h"
#include "common/text_stream.h"
#include "examples/generator/msg_area_file.h"
#include "tests/support/expected_msg_area.h"
#include "tests/support/report_lines.h"

namespace qbbs {
namespace {

using test::Lines;
using test::SplitLines;

using build::MsgAreaFields;

std::string Block(int areaNumber, const MsgAreaFields& fields) {
  TextStream report;
  WriteAreaBlock(report, areaNumber, DecodeRecord<MsgAreaRecord>(build::MsgAreaRecordBytes(fields)));
  return report.Held();
}

std::vector<std::string> SecuritySection(const std::string& level, const std::string& a, const std::string& b,
                                         const std::string& c, const std::string& d) {
  return {"   Default New User Security     : " + level, "   Default flags  - A flag       : " + a,
          "                    B flag       : " + b, "                    C flag       : " + c,
          "                    D flag       : " + d};
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

TEST(WriteAreaBlock, AnAllZeroAreaAfterItsNameGetsTheFullBlock) {
  const std::string expected = test::NameOnlyAreaBlock(" 12", "Fido");
  ASSERT_EQ(SplitLines(expected).size(), 38u);
  EXPECT_EQ(Block(12, {.areaName = "Fido"}), expected);
}

TEST(WriteAreaBlock, ShowsEveryFieldOnItsOwnLine) {
  MsgAreaFields area{.areaName = "FidoNet: Sysops' chatter (SYSOP)",
                     .mailType = 3,
                     .messageStatus = 2,
                     .combined = 1,
                     .aliases = 1,
                     .akaAddress = 255,
                     .originLine = "Quernby Point * Ostrelak",
                     .allowDelete = 1,
                     .maxMessages = 40000,
                     .daysKeepReceived = 65535,
                     .daysKeepOld = 258,
                     .security = {{{.level = 1, .flagsA = 1, .flagsB = 2, .flagsC = 4, .flagsD = 8},
                                   {.level = 2, .flagsA = 16, .flagsB = 32, .flagsC = 64, .flagsD = 128},
                                   {.level = 65535, .flagsA = 3, .flagsB = 0xF0, .flagsC = 0x0F, .flagsD = 0xFF},
                                   {.level = 32768, .flagsA = 0x81, .flagsB = 0x42, .flagsC = 0x24, .flagsD = 0x18}}},
                     .balance = 0xFF};
  std::vector<std::string> expected = {"",
                                       "\x04 Message area 200",
                                       "  Message area name              : FidoNet: Sysops' chatter (SYSOP)",
                                       "  Type of mail                   : EchoMail",
                                       "  Messages status                : Public ",
                                       "  Combined                       : Yes",
                                       "  Aliases allowed                : Maybe",
                                       "  AKA address                    : 255",
                                       "  Origin line : Quernby Point * Ostrelak",
                                       "  Allow user to delete messages  : Yes",
                                       "  Maximum number of messages     : 40000",
                                       "  Days to keep recieved messages : 65535",
                                       "  Days to keep old messages      : 258",
                                       ""};
  Append(expected, SecuritySection("1", "X-------", "-X------", "--X-----", "---X----"));
  expected.push_back("");
  Append(expected, SecuritySection("2", "----X---", "-----X--", "------X-", "-------X"));
  expected.push_back("");
  Append(expected, SecuritySection("65535", "XX------", "----XXXX", "XXXX----", "XXXXXXXX"));
  expected.push_back("");
  Append(expected, SecuritySection("32768", "X------X", "-X----X-", "--X--X--", "---XX---"));
  expected.push_back("");
  EXPECT_EQ(Block(200, area), Lines(expected));
}

TEST(WriteAreaBlock, HeadsTheBlockWithTheAreaNumberInThreeColumns) {
  struct Case {
    int number;
    const char* heading;
  };
  for (const Case& c :
       {Case{7, "\x04 Message area   7"}, Case{45, "\x04 Message area  45"}, Case{200, "\x04 Message area 200"}}) {
    std::vector<std::string> lines = SplitLines(Block(c.number, {.areaName = "Chat"}));
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[1], c.heading) << c.number;
  }
}

TEST(WriteAreaBlock, PaddedTextsLeaveTrailingSpaces) {
  struct Case {
    MsgAreaFields area;
    std::size_t line;  // counting from 1
    const char* text;
  };
  const Case cases[] = {
      {{.areaName = "A", .mailType = 1}, 4, "  Type of mail                   : NetMail "},
      {{.areaName = "A", .mailType = 2}, 4, "  Type of mail                   : EMail   "},
      {{.areaName = "A", .messageStatus = 3}, 5, "  Messages status                : Ronly  "},
      {{.areaName = "A", .aliases = 2}, 7, "  Aliases allowed                : Yes  "},
      {{.areaName = "A", .combined = 1, .allowDelete = 0}, 10, "  Allow user to delete messages  : No "},
      {{.areaName = "Trailing  ", .originLine = "Origin  "}, 3, "  Message area name              : Trailing  "},
      {{.areaName = "Trailing  ", .originLine = "Origin  "}, 9, "  Origin line : Origin  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(Block(1, c.area)).at(c.line - 1), c.text) << c.text;
  }
}

TEST(WriteAreaBlock, ShowsDamagedValuesAsNumbersAndCutsOverlongTexts) {
  const std::string fortyChars(40, 'N');
  const std::string fiftyEightChars(58, 'O');
  MsgAreaFields area{.areaName = fortyChars,
                     .mailType = 9,
                     .messageStatus = 4,
                     .combined = 2,
                     .aliases = 3,
                     .originLine = fiftyEightChars,
                     .allowDelete = 255,
                     .areaNameLength = 255,
                     .originLineLength = 200};
  std::vector<std::string> lines = SplitLines(Block(3, area));
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines[2], "  Message area name              : " + fortyChars);
  EXPECT_EQ(lines[3], "  Type of mail                   : 9       ");
  EXPECT_EQ(lines[4], "  Messages status                : 4      ");
  EXPECT_EQ(lines[5], "  Combined                       : 2  ");
  EXPECT_EQ(lines[6], "  Aliases allowed                : 3    ");
  EXPECT_EQ(lines[8], "  Origin line : " + fiftyEightChars);
  EXPECT_EQ(lines[9], "  Allow user to delete messages  : 255");
}

TEST(WriteAreaBlock, ShowsOnlyTheCountedCharactersOfATextField) {
  std::vector<std::string> lines = SplitLines(Block(
      3, {.areaName = "General chatter", .originLine = "Origin here", .areaNameLength = 7, .originLineLength = 6}));
  EXPECT_EQ(lines[2], "  Message area name              : General");
  EXPECT_EQ(lines[8], "  Origin line : Origin");
}

struct Reported {
  bool complete;
  std::string text;
};

// Reports `areas` (entry 0 is area 1), cut to `size` bytes when given.
Reported ReportAll(const std::vector<MsgAreaFields>& areas, std::size_t size = SIZE_MAX) {
  build::Bytes bytes = build::MsgAreaFileBytes(areas);
  if (size < bytes.size()) bytes.resize(size);
  MemoryRecords source(bytes);
  TextStream report;
  bool complete = WriteAllAreas(report, source);
  return {complete, report.Held()};
}

// A slot with every field but the name set, as a removed area leaves it.
MsgAreaFields RemovedArea() {
  return {.mailType = 3,
          .messageStatus = 2,
          .combined = 1,
          .aliases = 2,
          .akaAddress = 9,
          .originLine = "Left behind",
          .allowDelete = 1,
          .maxMessages = 100,
          .security = {{{.level = 5, .flagsA = 0xFF}}},
          .balance = 0xFF};
}

// Found by fuzzing the report body: stored texts are written byte for byte,
// so a CR LF held in a name or an origin line is a line end of its own.
TEST(WriteAreaBlock, WritesLineEndsHeldInTextsAsTheyAre) {
  std::string block = Block(9, {.areaName = "Two\r\nLines", .originLine = "\r\n"});
  std::vector<std::string> lines = SplitLines(block);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[2], "  Message area name              : Two");
  EXPECT_EQ(lines[3], "Lines");
  EXPECT_EQ(lines[9], "  Origin line : ");
  EXPECT_EQ(lines[10], "");
}

TEST(WriteAllAreas, WritesOneBlockPerNamedAreaInAreaOrder) {
  std::vector<MsgAreaFields> areas(200, RemovedArea());
  areas[0] = {.areaName = "First"};
  areas[1] = {.areaName = "Second"};
  areas[44] = {.areaName = "Forty-five"};
  areas[199] = {.areaName = "Last"};
  Reported r = ReportAll(areas);
  ASSERT_TRUE(r.complete);
  EXPECT_EQ(r.text, Block(1, areas[0]) + Block(2, areas[1]) + Block(45, areas[44]) + Block(200, areas[199]));
}

TEST(WriteAllAreas, SeparatesTwoAreasByExactlyTwoEmptyLines) {
  std::vector<MsgAreaFields> areas(200);
  areas[5] = {.areaName = "Six"};
  areas[6] = {.areaName = "Seven"};
  Reported r = ReportAll(areas);
  ASSERT_TRUE(r.complete);
  EXPECT_NE(r.text.find("D flag       : --------\r\n\r\n\r\n\x04 Message area   7\r\n"), std::string::npos);
  EXPECT_EQ(SplitLines(r.text).size(), 76u);
}

TEST(WriteAllAreas, AFileWithNoNamedAreaGivesNoBlocks) {
  Reported r = ReportAll(std::vector<MsgAreaFields>(200, RemovedArea()));
  ASSERT_TRUE(r.complete);
  EXPECT_EQ(r.text, "");
}

TEST(WriteAllAreas, IgnoresRecordsAfterTheTwoHundredth) {
  std::vector<MsgAreaFields> areas(200);
  areas[199] = {.areaName = "Last"};
  areas.push_back({.areaName = "Beyond"});
  Reported r = ReportAll(areas);
  ASSERT_TRUE(r.complete);
  EXPECT_EQ(r.text, Block(200, areas[199]));
}

TEST(WriteAllAreas, StopsAtTheFirstIncompleteRecord) {
  struct Case {
    std::size_t size;
    int blocksBefore;  // areas 1, 57 and 199 are in use
  };
  for (const Case& c : {Case{0, 0}, Case{147, 0}, Case{148 * 57, 2}, Case{148 * 57 - 1, 1}, Case{148 * 200 - 1, 3}}) {
    std::vector<MsgAreaFields> areas(200);
    areas[0] = {.areaName = "One"};
    areas[56] = {.areaName = "Fifty-seven"};
    areas[198] = {.areaName = "One hundred ninety-nine"};
    Reported r = ReportAll(areas, c.size);
    EXPECT_FALSE(r.complete) << c.size;
    std::string expected;
    const int numbers[] = {1, 57, 199};
    for (int i = 0; i < c.blocksBefore; ++i) expected += Block(numbers[i], areas[numbers[i] - 1]);
    EXPECT_EQ(r.text, expected) << c.size;
  }
}

}  // namespace
}  // namespace qbbs

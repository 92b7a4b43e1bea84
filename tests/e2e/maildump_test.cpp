/*
 * Runs maildump on message area files that are complete, too long, cut short or absent, and
 * compares its report, console text, display and exit status with text built here. A complete
 * report is ReportHead, one block for each area in use in rising order, and ClosingLines; a read
 * error leaves out the closing lines. The failure tests also fix the order of steps: clear the
 * screen, create the report, check the console, write the display's first empty line, look for
 * MSGCFG.DAT, show the banner, read the records. Each expected display or report stops at the step
 * that failed.
 */
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/msg_area_file.h"
#include "tests/e2e/expected_banner.h"
#include "tests/e2e/program_test.h"
#include "tests/support/expected_msg_area.h"
#include "tests/support/letter_case.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;
using build::MsgAreaFields;

// The title says TABDUMP and the closing line MAILDUMP; the tests expect both exactly as they
// stand.
const std::string ProgramTitle = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";
const std::string TitleLine = TitleLineText(14, ProgramTitle);
const std::string CopyrightLine = CopyrightLineText(10);
const std::string RuleLine = RuleLineText(9);
const std::string ScreenBanner = ScreenBannerText(ProgramTitle, 14, 3);
const std::string ReportHead = Lines({"", TitleLine, "", CopyrightLine, RuleLine, ""});
const std::string ClosingLines = Lines({"       The Balance of the MSGCFG.DAT is an Array [1..12] of a Byte ", "", "",
                                        "     Thanks for Using MAILDUMP by Quernby - Ostrelak"});

// Stands alone on standard output, without the banner, because the search for the file comes
// before it.
const std::string NotFoundLines =
    Lines({"", "MSGCFG.DAT        not found in current directory or QUICKBBS environment path!",
           "\a           * Aborting program"});

// The caller passes the path already in capitals; nothing is converted here.
std::string ReadErrorLines(const std::string& pathInCapitals) {
  return Lines({"", "\a               Error reading file - " + pathInCapitals, ""});
}

// `records` records, those named in `names` (by area number) in use.
build::Bytes AreaFile(std::size_t records, const std::map<int, std::string>& names) {
  // An unused slot still holds settings: only its empty name marks it.
  std::vector<MsgAreaFields> areas(records, {.mailType = 3,
                                             .messageStatus = 1,
                                             .combined = 1,
                                             .aliases = 2,
                                             .originLine = "An old origin",
                                             .maxMessages = 9,
                                             .balance = 0xFF});
  // Area numbers start at 1, so area 7 goes to index 6. The whole record is replaced, which drops
  // the old settings above; a number of 0 or beyond `records` makes at() throw.
  for (const auto& [number, name] : names) areas.at(static_cast<std::size_t>(number - 1)) = {.areaName = name};
  return build::MsgAreaFileBytes(areas);
}

// Works on its own copy. A size above the present one would add zero bytes instead of cutting.
build::Bytes Cut(build::Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

class MaildumpTest : public ProgramTest {
 protected:
  // Hides the base class's Report, which takes a file name, hence the qualified call.
  std::string Report() const { return ProgramTest::Report("275ZOZ.OUT"); }
};

// Covers two neighbouring areas, gaps between areas and the very last slot. Numbers are
// right-aligned in three columns, so 7 is shown as two spaces and a 7.
TEST_F(MaildumpTest, ReportsEveryAreaInUseAmongTwoHundredRecords) {
  Put(Work() / "MSGCFG.DAT", AreaFile(200, {{7, "Seven"}, {8, "Eight"}, {45, "Forty-five"}, {200, "Last"}}));
  RunResult r = Run("maildump");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Report(), ReportHead + NameOnlyAreaBlock("  7", "Seven") + NameOnlyAreaBlock("  8", "Eight") +
                          NameOnlyAreaBlock(" 45", "Forty-five") + NameOnlyAreaBlock("200", "Last") + ClosingLines);
  EXPECT_EQ(r.output, ScreenBanner);
  EXPECT_DISPLAY(r, ClearScreen + "\r\n\r\n") << "the display gets only its two empty lines";
  // Where the display cannot be had (Windows) it is standard error, and the
  // two empty lines land there, without clear-screen codes.
  EXPECT_EQ(r.errors, r.displayCaptured ? "" : "\r\n\r\n");
}

// Reading stops after 200 records, 29600 bytes at 148 each. Area 201 has a name, so it would show
// up as a block if it were read, and the 60 bytes after it are no whole record.
TEST_F(MaildumpTest, IgnoresTheTailOfALongerFile) {
  build::Bytes bytes = AreaFile(201, {{200, "Last"}, {201, "Beyond"}});
  bytes.insert(bytes.end(), 60, 'x');
  Put(Work() / "MSGCFG.DAT", bytes);
  RunResult r = Run("maildump");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Report(), ReportHead + NameOnlyAreaBlock("200", "Last") + ClosingLines);
}

TEST_F(MaildumpTest, NoAreaInUseGivesTenLines) {
  Put(Work() / "MSGCFG.DAT", AreaFile(200, {}));
  RunResult r = Run("maildump");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Report(), Lines({"", TitleLine, "", CopyrightLine, RuleLine, "",
                             "       The Balance of the MSGCFG.DAT is an Array [1..12] of a Byte ", "", "",
                             "     Thanks for Using MAILDUMP by Quernby - Ostrelak"}));
}

// With standard output on the terminal as well, the display shows the order of both: the banner
// falls between the two empty lines.
TEST_F(MaildumpTest, ShowsTheBannerAndTheEmptyLinesOnATerminal) {
  QBBS_SKIP_WITHOUT_TERMINAL();
  Put(Work() / "MSGCFG.DAT", AreaFile(200, {{1, "One"}}));
  RunResult r = Run("maildump", {.output = Output::Terminal});
  EXPECT_EQ(r.status, 0);
  EXPECT_DISPLAY(r, ClearScreen + "\r\n" + ScreenBanner + "\r\n");
  EXPECT_EQ(Report(), ReportHead + NameOnlyAreaBlock("  1", "One") + ClosingLines);
}

TEST_F(MaildumpTest, AShortFileFailsAtItsFirstMissingRecordAfterTheAreasBefore) {
  // The names lie on both sides of the cuts: 57 is the last whole record of the 57-record file and
  // 58 the first one missing.
  const std::map<int, std::string> names = {
      {1, "One"}, {57, "Fifty-seven"}, {58, "Fifty-eight"}, {199, "One hundred ninety-nine"}, {200, "Last"}};
  struct Case {
    const char* what;
    build::Bytes bytes;
    std::string blocksBefore;
  };
  // One byte short is 29599 bytes: 199 whole records take 29452, and the 147 left over are not
  // enough for area 200, so "Last" is not reported.
  const Case cases[] = {
      {"one byte short", Cut(AreaFile(200, names), 200 * 148 - 1),
       NameOnlyAreaBlock("  1", "One") + NameOnlyAreaBlock(" 57", "Fifty-seven") +
           NameOnlyAreaBlock(" 58", "Fifty-eight") + NameOnlyAreaBlock("199", "One hundred ninety-nine")},
      {"57 records", Cut(AreaFile(200, names), 57 * 148),
       NameOnlyAreaBlock("  1", "One") + NameOnlyAreaBlock(" 57", "Fifty-seven")},
      {"empty", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Work() / "MSGCFG.DAT");
    Put(Board() / "MSGCFG.DAT", c.bytes);
    RunResult r = Run("maildump", {.quickbbs = Board().string()});
    EXPECT_EQ(r.status, 1);
    // Blocks written before the failure stay in the report.
    EXPECT_EQ(Report(), ReportHead + c.blocksBefore);
    EXPECT_EQ(r.output, ScreenBanner + ReadErrorLines(Capitals(Board().string() + PathSeparator + "MSGCFG.DAT")));
    // Just the first of the two empty lines; the second belongs to a run that reaches its end.
    EXPECT_DISPLAY(r, ClearScreen + "\r\n");
    EXPECT_EQ(r.errors, r.displayCaptured ? "" : "\r\n");
  }
}

// The read of record 4 fails. The complete file in the QUICKBBS directory must not step in, and
// the message gives the bare name because the file was found without that directory.
TEST_F(MaildumpTest, ReadErrorNamesAFileInTheCurrentDirectoryByItsName) {
  Put(Work() / "MSGCFG.DAT", AreaFile(3, {{2, "Two"}}));
  Put(Board() / "MSGCFG.DAT", AreaFile(200, {}));
  RunResult r = Run("maildump", {.quickbbs = Board().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Report(), ReportHead + NameOnlyAreaBlock("  2", "Two"));
  EXPECT_EQ(r.output, ScreenBanner + ReadErrorLines("MSGCFG.DAT"));
}

TEST_F(MaildumpTest, NotFoundEndsTheRunWithAnEmptyReport) {
  for (const std::optional<std::string>& quickbbs : {std::optional<std::string>(), std::optional(Board().string())}) {
    SCOPED_TRACE(quickbbs.value_or("QUICKBBS unset"));
    // Written anew in each round, so that a size of 0 shows this run emptied the report.
    WriteBytes(Work() / "275ZOZ.OUT", "an older report\r\n");
    RunResult r = Run("maildump", {.quickbbs = quickbbs});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, NotFoundLines);
    EXPECT_DISPLAY(r, ClearScreen + "\r\n");
    EXPECT_EQ(r.errors, r.displayCaptured ? "" : "\r\n");
    // Checked first because file_size throws when there is no file.
    ASSERT_TRUE(fs::exists(Work() / "275ZOZ.OUT"));
    EXPECT_EQ(fs::file_size(Work() / "275ZOZ.OUT"), 0u);
  }
}

TEST_F(MaildumpTest, CreatesTheReportBeforeCheckingTheConsole) {
  Put(Work() / "MSGCFG.DAT", AreaFile(200, {{1, "One"}}));
  RunResult r = Run("maildump", {.output = Output::Closed});
  EXPECT_EQ(r.status, 6);
  // A search from the end limited to position 0 matches only at the start of the text.
  EXPECT_EQ(r.errors.rfind("Runtime error 6", 0), 0u) << r.errors;
  EXPECT_DISPLAY(r, ClearScreen) << "the run ends before the display's first empty line";
  ASSERT_TRUE(fs::exists(Work() / "275ZOZ.OUT"));
  EXPECT_EQ(fs::file_size(Work() / "275ZOZ.OUT"), 0u);
}

// The directory holds the report's name, so the run stops between clearing the screen and the
// first empty line, with nothing on standard output.
TEST_F(MaildumpTest, AReportThatCannotBeCreatedEndsTheRunFirst) {
  Put(Work() / "MSGCFG.DAT", AreaFile(200, {{1, "One"}}));
  fs::create_directory(Work() / "275ZOZ.OUT");
  RunResult r = Run("maildump");
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.errors.rfind("Runtime error 5", 0), 0u) << r.errors;
  EXPECT_EQ(r.output, "");
  EXPECT_DISPLAY(r, ClearScreen);
}

// Unlike a closed output, a full one passes the console check, so the first empty line still
// appears and the run fails with 101 at a write, not with 6.
TEST_F(MaildumpTest, AFullConsoleEndsTheRunWithAWriteError) {
  Put(Work() / "MSGCFG.DAT", AreaFile(200, {{1, "One"}}));
  RunResult r = Run("maildump", {.output = Output::DevFull});
  EXPECT_EQ(r.status, 101);
  EXPECT_DISPLAY(r, ClearScreen + "\r\n");
  // Without a display to read (Windows), its first empty line comes before the error on standard error.
  const std::string displayed = r.displayCaptured ? "" : "\r\n";
  EXPECT_EQ(r.errors.rfind(displayed + "Runtime error 101", 0), 0u) << r.errors;
#ifdef _WIN32
  // A pipe nobody reads is named as such, not as an invalid argument.
  EXPECT_NE(r.errors.find("(Broken pipe)"), std::string::npos) << r.errors;
#else
  EXPECT_NE(r.errors.find("(No space left on device)"), std::string::npos) << r.errors;
#endif
}

}  // namespace
}  // namespace qbbs::test

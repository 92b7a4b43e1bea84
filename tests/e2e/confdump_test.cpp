/*
 * Runs the confdump program on configuration files made by the test generator and checks exit
 * status, standard output, display, standard error and the report 275ZIV.OUT. The tests lay
 * QUICKCFG.DAT in Work(), the current directory, or in Board(), whose path is handed over as the
 * QUICKBBS value, then call Run and look at the RunResult and at Report. Between them they fix the
 * order of events: the report is created or emptied first, then the configuration is looked for,
 * and a failed read leaves the report empty. The expected texts are shared constants, so a change
 * of wording in the program is followed here in one place.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "examples/generator/config_file.h"
#include "tests/e2e/expected_banner.h"
#include "tests/e2e/program_test.h"
#include "tests/support/letter_case.h"

namespace qbbs::test {
namespace {

using build::ConfigFields;

// Namespace-scope strings are initialised from top to bottom, so the title has to stay above the
// banners built from it.
const std::string ProgramTitle = "CONFDUMP  -  CONFIG 2.75 OUTPUT CREATER";
const std::string NotFoundLine = "QUICKCFG.DAT not found in current directory or QUICKBBS environment path!";
const std::string AbortingLine = "\a   * Aborting program";

// The empty line of the start-up, the banner, the closing line and an empty line.
const std::string NormalConsole =
    "\r\n" + ScreenBannerText(ProgramTitle, 12, 2) +
    Lines({"  Thank you for using CONFDUMP - Config Output Program for Qucikbbs 2.76 !", ""});

// Unlike the console banner, the report's has no block rows and no version line, and its title is
// indented by 11 instead of 12.
const std::string ReportBanner =
    Lines({"", TitleLineText(11, ProgramTitle), "", "", CopyrightLineText(10), RuleLineText(9), "", ""});
const std::string ReportLastLine = "  Thank you for using CONFDUMP - Config Output Program for Quickbbs 2.76 !\r\n";
// 8 banner lines, 153 lines of the nine sections, the closing line.
constexpr std::size_t ReportLineCount = 162;

// The result is exactly one record long: ShortFileIsAReadError takes one byte off it and
// OnlyTheFirstRecordIsRead adds to it.
build::Bytes ConfigNamed(const std::string& sysop) {
  return build::ConfigRecordBytes({.sysopName = sysop, .systemName = "Test Board"});
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ConfdumpTest : public ProgramTest {};

TEST_F(ConfdumpTest, NormalRunWritesConsoleAndReport) {
  Put(Work() / "QUICKCFG.DAT", ConfigNamed("Ada Sysop"));
  RunResult r = Run("confdump");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, NormalConsole);
  // 1 empty line, 21 of the banner (3 + 2 + 16) and 2 of the closing make 24.
  EXPECT_EQ(LineCount(r.output), 24u);
  EXPECT_DISPLAY(r, ClearScreen);
  EXPECT_EQ(r.errors, "");

  std::string report = Report("275ZIV.OUT");
  EXPECT_EQ(report.substr(0, ReportBanner.size()), ReportBanner);
  // The header is looked for right behind the banner, which also shows that nothing stands between
  // the two.
  const std::string firstHeader = " \x04 MODEM PARAMETERS -\r\n";
  EXPECT_EQ(report.substr(ReportBanner.size(), firstHeader.size()), firstHeader);
  EXPECT_TRUE(Contains(report, "\r\n   Sysop Name                    : Ada Sysop\r\n"));
  EXPECT_EQ(LineCount(report), ReportLineCount);
  // Without this size check a shorter report would make the subtraction below wrap around and
  // substr throw.
  ASSERT_GE(report.size(), ReportLastLine.size());
  EXPECT_EQ(report.substr(report.size() - ReportLastLine.size()), ReportLastLine);
}

TEST_F(ConfdumpTest, ConsoleOnTheTerminalFollowsTheClearScreen) {
  QBBS_SKIP_WITHOUT_TERMINAL();
  Put(Work() / "QUICKCFG.DAT", ConfigNamed("Ada Sysop"));
  RunResult r = Run("confdump", {.output = Output::Terminal});
  EXPECT_EQ(r.status, 0);
  // With standard output on the terminal, the clear-screen codes and the console text arrive in
  // one stream, so their order can be checked too.
  EXPECT_DISPLAY(r, ClearScreen + NormalConsole);
}

TEST_F(ConfdumpTest, OnlyTheFirstRecordIsRead) {
  build::Bytes first = ConfigNamed("First Sysop");
  Put(Work() / "QUICKCFG.DAT", first);
  ASSERT_EQ(Run("confdump").status, 0);
  const std::string expected = Report("275ZIV.OUT");
  // Makes sure the reference report holds the first record's name, so that the comparisons in the
  // loop are not between two empty texts.
  ASSERT_TRUE(Contains(expected, ": First Sysop\r\n"));

  build::Bytes oneMore = first;
  oneMore.push_back('x');
  build::Bytes twoRecords = first;
  const build::Bytes second = ConfigNamed("Second Sysop");
  twoRecords.insert(twoRecords.end(), second.begin(), second.end());
  // One byte too many and a whole second record must both give the report of the single record.
  for (const build::Bytes& file : {oneMore, twoRecords}) {
    Put(Work() / "QUICKCFG.DAT", file);
    RunResult r = Run("confdump");
    EXPECT_EQ(r.status, 0) << file.size();
    EXPECT_EQ(Report("275ZIV.OUT"), expected) << file.size();
  }
}

TEST_F(ConfdumpTest, ShortFileIsAReadError) {
  build::Bytes shortFile = ConfigNamed("Ada Sysop");
  shortFile.pop_back();
  Put(Work() / "QUICKCFG.DAT", shortFile);
  RunResult r = Run("confdump");
  EXPECT_EQ(r.status, 1);
  // The empty lines go to standard output, the error line to the display.
  EXPECT_EQ(r.output, "\r\n\r\n\r\n");
  const std::string errorLine = "\aError reading file - QUICKCFG.DAT\r\n";
  EXPECT_DISPLAY(r, ClearScreen + errorLine);
  // Where the display cannot be had (Windows) it is standard error, without clear-screen codes.
  EXPECT_EQ(r.errors, r.displayCaptured ? "" : errorLine);
  // The report file exists but is empty: it is created before the read, and its banner is not
  // written until the read has succeeded.
  EXPECT_TRUE(std::filesystem::exists(Work() / "275ZIV.OUT"));
  EXPECT_EQ(Report("275ZIV.OUT"), "");
}

TEST_F(ConfdumpTest, ReadErrorNamesTheQuickbbsPathInCapitals) {
  // The file lies only in Board(), so the search has to go on there; 100 bytes are too few for a
  // record, which forces the error line that shows the path.
  Put(Board() / "QUICKCFG.DAT", build::Bytes(100, 0));
  RunResult r = Run("confdump", {.quickbbs = Board().string()});
  EXPECT_EQ(r.status, 1);
  // The whole path is put in capitals, not just the file name. A file found in the current
  // directory is named without any folder, as in ShortFileIsAReadError.
  const std::string path = Capitals(Board().string() + PathSeparator + "QUICKCFG.DAT");
  const std::string errorLine = "\aError reading file - " + path + "\r\n";
  EXPECT_DISPLAY(r, ClearScreen + errorLine);
  EXPECT_EQ(r.errors, r.displayCaptured ? "" : errorLine);
  EXPECT_EQ(r.output, "\r\n\r\n\r\n");
}

TEST_F(ConfdumpTest, NotFoundEmptiesAnOlderReport) {
  WriteBytes(Work() / "275ZIV.OUT", "an older report\r\n");
  RunResult r = Run("confdump", {.quickbbs = Board().string()});
  EXPECT_EQ(r.status, 1);
  // Both message lines go to standard output here, while the line of a read error goes to the
  // display.
  EXPECT_EQ(r.output, Lines({"", "", NotFoundLine, AbortingLine}));
  EXPECT_DISPLAY(r, ClearScreen);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(Report("275ZIV.OUT"), "");
}

TEST_F(ConfdumpTest, CurrentDirectoryComesBeforeQuickbbs) {
  Put(Board() / "QUICKCFG.DAT", ConfigNamed("Board Sysop"));
  // The value ends in a slash here and has none in the second run; both forms must work.
  RunResult r = Run("confdump", {.quickbbs = Board().string() + "/"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Contains(Report("275ZIV.OUT"), ": Board Sysop\r\n"));

  // Board() still holds its copy, so the name in the report tells which of the two files was
  // taken.
  Put(Work() / "QUICKCFG.DAT", ConfigNamed("Local Sysop"));
  r = Run("confdump", {.quickbbs = Board().string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Contains(Report("275ZIV.OUT"), ": Local Sysop\r\n"));
}

TEST_F(ConfdumpTest, ReportNameTakenByADirectory) {
  Put(Work() / "QUICKCFG.DAT", ConfigNamed("Ada Sysop"));
  // A directory cannot be opened as a file, so creating the report fails even for root.
  std::filesystem::create_directory(Work() / "275ZIV.OUT");
  RunResult r = Run("confdump");
  EXPECT_EQ(r.status, 5);
  // Nothing has been printed by then, not even the empty line that opens the console text.
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors.rfind("Runtime error 5", 0), 0u) << r.errors;
}

TEST_F(ConfdumpTest, FailedWritesEndTheRunWithError101) {
  Put(Work() / "QUICKCFG.DAT", ConfigNamed("Ada Sysop"));
  // The device takes the open and refuses the writes, so the failure comes from writing to
  // standard output.
  RunResult full = Run("confdump", {.output = Output::DevFull});
  EXPECT_EQ(full.status, 101);
  EXPECT_TRUE(Contains(full.errors, "Runtime error 101")) << full.errors;

#ifndef _WIN32  // Windows has no file size limit for a process
  // The normal console text is under 700 bytes, so a limit of 1000 is first met while the longer
  // report is being written.
  RunResult limited = Run("confdump", {.fileSizeLimit = 1000});
  EXPECT_EQ(limited.status, 101);
  EXPECT_TRUE(Contains(limited.errors, "Runtime error 101")) << limited.errors;
  EXPECT_LE(Report("275ZIV.OUT").size(), 1000u);
#endif
}

}  // namespace
}  // namespace qbbs::test

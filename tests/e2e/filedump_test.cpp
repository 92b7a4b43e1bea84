/*
 * Runs the filedump program on generated area files and checks the report 275DARU.OUT, the console
 * text and the exit status. The expected report is put together from ReportHead, a PlainBlock for
 * each area in use and ReportEnd; a read error cuts it off after the blocks already written.
 * QUICKCFG.DAT and FILECFG.DAT are laid in Work(), the current directory, or in Board(), the
 * QUICKBBS directory, and are searched for separately. The failure tests pin down the order of the
 * steps: standard output is checked, the report is created, the two files are located, and only
 * then are banner and blocks written.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/file_area_file.h"
#include "tests/e2e/expected_banner.h"
#include "tests/e2e/program_test.h"

namespace qbbs::test {
namespace {

using build::FileAreaFields;

// The strings below are built from one another while the program starts, in the order they stand
// in, so none may move above one it uses.
const std::string Title = "FILEDUMP  -  FILES 2.75 OUTPUT CREATER";
const std::string TitleText = TitleLineText(13, Title);
const std::string CopyrightText = CopyrightLineText(10);
const std::string RuleText = RuleLineText(9);
const std::string ThankYou = "   Thank you for using FILEDUMP - Files Output Program for Quickbbs 2.75 !";
const std::string ScreenBanner = ScreenBannerText(Title, 13, 3);
// These 6 lines and the 3 of ReportEnd are the whole report when no area is in use.
const std::string ReportHead = Lines({"", TitleText, "", CopyrightText, RuleText, ""});
const std::string ReportEnd = Lines({"   That is all of the files with Names listed in it...!", "", ThankYou});
// The last console line holds a single space; it is not empty.
const std::string ConsoleEnd = Lines({ThankYou, " "});

std::string NotFound(const std::string& name) {
  return Lines({"", name + " not found in current directory or QUICKBBS environment path!", "\a   * Aborting program"});
}

// Works on its own copy of the path and changes only the letters a to z. Digits, separators and
// other bytes stay as they are.
std::string ReadError(std::string path) {
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return Lines({"", "\aError reading file - " + path, ""});
}

// The block of an area with every switch off and every security empty.
std::string PlainBlock(const std::string& heading, const std::string& name, const std::string& path) {
  // `heading` has to come right-justified in three columns, as "  1" or "200". The block begins
  // and ends with an empty line, so two blocks in a row have two empty lines between them, and the
  // space after "No" counts as well.
  const std::string flags = "--------";
  return Lines({"",
                "- File area " + heading,
                "",
                "  File area name             : " + name,
                "  File path                  : " + path,
                "  List path                  : ",
                "  Allow uploads              : No ",
                "  Ignore K file ratio        : No ",
                "  Ignore Ratios in this area : No ",
                "   File Down Load Security   : 0",
                "   D/l     flags  - A flag   : " + flags,
                "                    B flag   : " + flags,
                "                    C flag   : " + flags,
                "                    D flag   : " + flags,
                "",
                "   File Search Security      : 0",
                "   Search  flags  - A flag   : " + flags,
                "                    B flag   : " + flags,
                "                    C flag   : " + flags,
                "                    D flag   : " + flags,
                "",
                "   File Templete Security    : 0",
                "   Templete flags - A flag   : " + flags,
                "                    B flag   : " + flags,
                "                    C flag   : " + flags,
                "                    D flag   : " + flags,
                ""});
}

// Fills the list up to `count` slots with default areas, which the program treats as unused, so a
// test names just the areas it needs. A count below 200 gives a file that is too short.
std::vector<std::uint8_t> AreaFile(std::vector<FileAreaFields> areas, std::size_t count = 200) {
  areas.resize(count);
  return build::FileAreaFileBytes(areas);
}

// Parentheses, not braces: 2084 zero bytes, where braces would make a vector with one element.
const std::vector<std::uint8_t> ConfigBytes(2084);

class FiledumpTest : public ProgramTest {
 protected:
  std::string BoardPath() const { return Board().string(); }
};

TEST_F(FiledumpTest, ReportsOnlyTheAreasInUse) {
  // The first and the last slot are used, so both ends of the range and both widths of the area
  // number are covered. The 198 slots between them must leave nothing in the report.
  std::vector<FileAreaFields> areas(200);
  areas[0] = {.areaName = "New Uploads", .filePath = "C:\\QBBS\\UPLOAD\\"};
  areas[199] = {.areaName = "CD-ROM", .filePath = "E:\\"};
  Put(Work() / "QUICKCFG.DAT", ConfigBytes);
  Put(Work() / "FILECFG.DAT", AreaFile(areas));
  RunResult r = Run("filedump", {.quickbbs = BoardPath()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Report("275DARU.OUT"), ReportHead + PlainBlock("  1", "New Uploads", "C:\\QBBS\\UPLOAD\\") +
                                       PlainBlock("200", "CD-ROM", "E:\\") + ReportEnd);
  EXPECT_EQ(r.output, ScreenBanner + ConsoleEnd);
}

TEST_F(FiledumpTest, AllAreasUnusedGiveNineLinesAndTheScreenIsOnlyCleared) {
  Put(Work() / "QUICKCFG.DAT", ConfigBytes);
  Put(Work() / "FILECFG.DAT", AreaFile({}));
  // The old report is longer than the new one, so any part of it not cut off would show in the
  // comparison.
  Put(Work() / "275DARU.OUT", std::vector<std::uint8_t>(5000, 'z'));
  RunResult r = Run("filedump", {.quickbbs = BoardPath()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Report("275DARU.OUT"), ReportHead + ReportEnd);
  EXPECT_EQ(r.output, ScreenBanner + ConsoleEnd);
  EXPECT_DISPLAY(r, ClearScreen);
  EXPECT_EQ(r.errors, "");
}

TEST_F(FiledumpTest, ConsoleOnTheTerminalShowsBannerAndClosingLines) {
  QBBS_SKIP_WITHOUT_TERMINAL();
  Put(Work() / "QUICKCFG.DAT", ConfigBytes);
  Put(Work() / "FILECFG.DAT", AreaFile({}));
  RunResult r = Run("filedump", {.quickbbs = BoardPath(), .output = Output::Terminal});
  EXPECT_EQ(r.status, 0);
  // Everything arrives on the terminal here, which fixes the order: clearing, banner, closing
  // lines.
  EXPECT_DISPLAY(r, ClearScreen + ScreenBanner + ConsoleEnd);
}

TEST_F(FiledumpTest, FileOfOneHundredFiftyRecordsEndsWithTheReadErrorAfterTheirBlocks) {
  std::vector<FileAreaFields> areas(150);
  areas[0] = {.areaName = "Uploads", .filePath = "C:\\UP\\"};
  areas[149] = {.areaName = "Archives", .filePath = "C:\\ARC\\"};
  Put(Work() / "QUICKCFG.DAT", ConfigBytes);
  // The two files lie in different folders on purpose: finding one in the current directory must
  // not tie the other to it.
  Put(Board() / "FILECFG.DAT", AreaFile(areas, 150));
  RunResult r = Run("filedump", {.quickbbs = BoardPath()});
  EXPECT_EQ(r.status, 1);
  // ReportEnd is absent: the blocks of the 150 records are kept, and the missing 151st ends the
  // report.
  EXPECT_EQ(Report("275DARU.OUT"),
            ReportHead + PlainBlock("  1", "Uploads", "C:\\UP\\") + PlainBlock("150", "Archives", "C:\\ARC\\"));
  // The error lines follow the banner on standard output and take the place of the closing lines.
  // The path is shown in full and in capitals.
  EXPECT_EQ(r.output, ScreenBanner + ReadError(BoardPath() + PathSeparator + "FILECFG.DAT"));
}

TEST_F(FiledumpTest, EmptyConfigFileIsOpenedButNeverRead) {
  // An empty file would give a read error if the program tried to take a record from it, so status
  // 0 shows that being able to open it is enough.
  Put(Work() / "QUICKCFG.DAT", {});
  Put(Work() / "FILECFG.DAT", AreaFile({{.areaName = "Only", .filePath = "C:\\"}}));
  RunResult r = Run("filedump", {.quickbbs = BoardPath()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Report("275DARU.OUT"), ReportHead + PlainBlock("  1", "Only", "C:\\") + ReportEnd);
}

TEST_F(FiledumpTest, BothFilesFoundInTheQuickbbsDirectory) {
  Put(Board() / "QUICKCFG.DAT", ConfigBytes);
  // The first slot is left at its defaults and skipped, yet it still counts: the area is reported
  // as number 2.
  Put(Board() / "FILECFG.DAT", AreaFile({{}, {.areaName = "Second", .filePath = "C:\\2\\"}}));
  std::vector<std::string> values = {BoardPath(), BoardPath() + "/"};
  if (PathSeparator != '/') values.push_back(BoardPath() + PathSeparator);  // Windows: a backslash too
  for (const std::string& quickbbs : values) {
    // Removes the report of the pass before, so that it cannot be mistaken for the result of this
    // one.
    std::filesystem::remove(Work() / "275DARU.OUT");
    RunResult r = Run("filedump", {.quickbbs = quickbbs});
    EXPECT_EQ(r.status, 0) << quickbbs;
    EXPECT_EQ(Report("275DARU.OUT"), ReportHead + PlainBlock("  2", "Second", "C:\\2\\") + ReportEnd) << quickbbs;
    // The data comes from the QUICKBBS directory, but the report belongs in the current one.
    EXPECT_FALSE(std::filesystem::exists(Board() / "275DARU.OUT"));
  }
}

TEST_F(FiledumpTest, MissingFileIsNamedAndTheReportStaysEmpty) {
  struct Case {
    bool config;
    bool areas;
    const char* named;
  };
  // When both files are missing the message names QUICKCFG.DAT, the first to be looked for.
  for (const Case& c :
       {Case{false, true, "QUICKCFG.DAT"}, Case{true, false, "FILECFG.DAT"}, Case{false, false, "QUICKCFG.DAT"}}) {
    std::filesystem::remove(Work() / "QUICKCFG.DAT");
    std::filesystem::remove(Work() / "FILECFG.DAT");
    if (c.config) Put(Work() / "QUICKCFG.DAT", ConfigBytes);
    if (c.areas) Put(Work() / "FILECFG.DAT", AreaFile({{.areaName = "Area"}}));
    Put(Work() / "275DARU.OUT", {'o', 'l', 'd'});
    RunResult r = Run("filedump", {.quickbbs = BoardPath()});
    EXPECT_EQ(r.status, 1) << c.named;
    // The message is all there is on standard output, so the banner is not printed before both
    // files are found.
    EXPECT_EQ(r.output, NotFound(c.named));
    ASSERT_TRUE(std::filesystem::exists(Work() / "275DARU.OUT")) << c.named;
    // The old three bytes are gone: the report is emptied before the search begins.
    EXPECT_EQ(Report("275DARU.OUT"), "") << c.named;
  }
}

TEST_F(FiledumpTest, ClosedStandardOutputEndsTheRunBeforeTheScreenIsCleared) {
  Put(Work() / "QUICKCFG.DAT", ConfigBytes);
  Put(Work() / "FILECFG.DAT", AreaFile({}));
  RunResult r = Run("filedump", {.quickbbs = BoardPath(), .output = Output::Closed});
  EXPECT_EQ(r.status, 6);
  // Looks only for the absence of the codes and makes no demand on the rest of the display.
  EXPECT_EQ(r.display.find(ClearScreen), std::string::npos);
  // Here the closed output is noticed before the report is created, so no file may appear.
  EXPECT_FALSE(std::filesystem::exists(Work() / "275DARU.OUT"));
}

TEST_F(FiledumpTest, ReportThatCannotBeCreatedEndsTheRunBeforeAnyFileIsLookedFor) {
  // No input files are laid out. Had the search come first, the run would end with status 1 and
  // the not-found message instead.
  std::filesystem::create_directory(Work() / "275DARU.OUT");
  RunResult r = Run("filedump", {.quickbbs = BoardPath()});
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.output, "");
  EXPECT_NE(r.errors.find("Runtime error 5"), std::string::npos) << r.errors;
}

TEST_F(FiledumpTest, FullStandardOutputEndsWithRuntimeError101) {
  Put(Work() / "QUICKCFG.DAT", ConfigBytes);
  Put(Work() / "FILECFG.DAT", AreaFile({}));
  // Both input files are in order, so the full output device is the one thing that can fail the
  // run.
  RunResult r = Run("filedump", {.quickbbs = BoardPath(), .output = Output::DevFull});
  EXPECT_EQ(r.status, 101);
  EXPECT_NE(r.errors.find("Runtime error 101"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace qbbs::test

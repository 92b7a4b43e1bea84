/*
 * Runs the evntdump program on generated schedules and compares its report, standard output,
 * display, standard error and exit status with text put together here. PutBoard lays down the two
 * files the program needs, Run starts it, and the helpers build the expected rows and messages.
 * The tests turn on the order of the program's steps: the display is cleared, the report is
 * created or emptied, both files are located, the banner is printed, and then the event records
 * are read and written one after another. Where the run stops in that order decides what each
 * stream and the report still hold.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "examples/generator/event_file.h"
#include "tests/e2e/expected_banner.h"
#include "tests/e2e/program_test.h"
#include "tests/support/letter_case.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;
using build::EventFields;

// The title shown by the program differs from the name it is started by, "evntdump"; it is
// compared as it stands.
const std::string ProgramTitle = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";
const std::string ReportName = "275VORAR.OUT";
const std::string Bell = "\a";

const std::vector<std::string> ReportHead = {
    "",
    TitleLineText(12, ProgramTitle),
    "",
    CopyrightLineText(8),
    RuleLineText(7),
    "",
    "",
    Spaces(21) + "System Event Configuration",
    "",
    "  Event #   Status    Time    Forced   Errorlevel    Days:SMTWTFS   ",
    " " + std::string(72, '-'),
};

// The row of an event slot that holds nothing but zeros: the event number
// right-justified in six columns, then the zero fields.
std::string EmptyRow(int number) {
  // The subtraction is unsigned, so a number of more than six digits would wrap around; the
  // callers stay within 1 to 30. For 7 it gives five spaces and the digit.
  std::string digits = std::to_string(number);
  return Spaces(6 - digits.size()) + digits + "      Deleted     0       No           0            NNNNNNN";
}

// Takes `a` by value and extends the copy, so the shared ReportHead stays as it is.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class EvntdumpTest : public ProgramTest {
 protected:
  void PutBoard(const fs::path& folder, const build::Bytes& events) {
    // Zeros are enough here: the report has nothing from this file, but the program refuses to run
    // without it.
    Put(folder / "QUICKCFG.DAT", build::Bytes(2084));
    Put(folder / "EVENTCFG.DAT", events);
  }
  // Thirty records of 19 bytes are 570 bytes. A smaller `size` cuts the file, within a record if
  // it is no multiple of 19, and a larger one pads it with zeros.
  static build::Bytes EmptySchedule(std::size_t size) {
    build::Bytes bytes = build::EventFileBytes(std::vector<EventFields>(30));
    bytes.resize(size);
    return bytes;
  }
  // `path` has to come in the form the program prints, in capitals; it is not converted here.
  static std::string ReadErrorLines(const std::string& path) {
    return Lines({"", Bell + "        Error reading file - " + path, ""});
  }
  static std::string NotFoundLines(const std::string& name) {
    return Lines({"", name + "   not found in current directory or QUICKBBS environment path!",
                  Bell + "      * Aborting program"});
  }
};

// Both ends are included, and a range such as 1 to 0 gives an empty string, as the cases without a
// complete record need.
std::string RowsOfEmptySlots(int from, int to) {
  std::string rows;
  for (int n = from; n <= to; ++n) rows += EmptyRow(n) + "\r\n";
  return rows;
}

TEST_F(EvntdumpTest, WritesTheWholeReportOfAThirtyEventFile) {
  std::vector<EventFields> events(30);
  // Index 2 is event 3. 62 is 2+4+8+16+32, so bits 1 to 5 are set and the five inner day columns
  // show Y. The filler byte is nonzero to show that it leaves no trace in the row.
  events[2] = {.status = 1, .time = 45, .errorLevel = 50, .days = 62, .forced = 0, .filler = 0x5A};
  // 65 is 64+1: bits 0 and 6, the first and last day columns. The event is forced but not enabled,
  // so the two columns are seen to be independent.
  events[29] = {.status = 0, .time = 0, .errorLevel = 0, .days = 65, .forced = 1};
  PutBoard(Work(), build::EventFileBytes(events));

  RunResult run = Run("evntdump");

  std::vector<std::string> rows;
  for (int n = 1; n <= 30; ++n) rows.push_back(EmptyRow(n));
  rows[2] = "     3      Enabled    45       No          50            NYYYYYN";
  rows[29] = "    30      Deleted     0       Yes          0            YNNNNNY";
  rows.push_back("");
  const std::string report = Lines(Concat(ReportHead, rows));
  EXPECT_EQ(Report(ReportName), report);
  // 11 head lines, 30 rows and the empty line at the end.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 42);
  EXPECT_EQ(run.output, ScreenBannerText(ProgramTitle, 14, 3));
  // With standard output redirected, the display is cleared and gets the
  // one empty line below the banner.
  EXPECT_DISPLAY(run, ClearScreen + "\r\n");
  // Where the display cannot be had (Windows) it is standard error, and the
  // empty line lands there, without clear-screen codes.
  EXPECT_EQ(run.errors, run.displayCaptured ? "" : "\r\n");
  EXPECT_EQ(run.status, 0);
}

TEST_F(EvntdumpTest, TheDisplayShowsTheBannerThenOneEmptyLine) {
  QBBS_SKIP_WITHOUT_TERMINAL();
  PutBoard(Work(), EmptySchedule(570));
  RunResult run = Run("evntdump", {.output = Output::Terminal});
  // Standard output is the terminal itself here, so the banner appears between the clearing and
  // the empty line.
  EXPECT_DISPLAY(run, ClearScreen + ScreenBannerText(ProgramTitle, 14, 3) + "\r\n");
  EXPECT_EQ(run.status, 0);
}

TEST_F(EvntdumpTest, WithoutATerminalTheDisplayLinesGoToStandardError) {
  PutBoard(Work(), EmptySchedule(570));
  // Without a terminal the program has no display to write to, which makes the fallback to
  // standard error visible.
  RunResult run = Run("evntdump", {.withTerminal = false});
  EXPECT_EQ(run.errors, "\r\n");  // no clear-screen codes where no terminal is
  EXPECT_EQ(run.output, ScreenBannerText(ProgramTitle, 14, 3));
  EXPECT_EQ(run.status, 0);
}

TEST_F(EvntdumpTest, ShortOrLongFilesEndAtTheFirstMissingRecord) {
  struct Case {
    std::size_t size;
    int completeRows;
    bool readError;
  };
  // 551 is 29 × 19, so the file ends exactly after a record; 560 leaves 9 bytes of the 30th; 18 is
  // one byte short of the first. 600 holds all thirty and 30 bytes more, which is no error.
  for (const Case& c :
       {Case{551, 29, true}, Case{560, 29, true}, Case{0, 0, true}, Case{18, 0, true}, Case{600, 30, false}}) {
    SCOPED_TRACE(c.size);
    PutBoard(Work(), EmptySchedule(c.size));
    // EmptySchedule would pad with zeros, and a zero record looks like a normal deleted slot.
    // Filling with 0x01 makes the surplus differ from the rows that are expected.
    if (c.size > 570) {
      build::Bytes bytes = EmptySchedule(570);
      bytes.resize(c.size, 0x01);  // a 31st record and more: never shown
      Put(Work() / "EVENTCFG.DAT", bytes);
    }
    RunResult run = Run("evntdump");
    // Rows written before the error stay in the report; the closing empty line comes only after a
    // complete read.
    std::string expected = Lines(ReportHead) + RowsOfEmptySlots(1, c.completeRows);
    if (!c.readError) expected += "\r\n";
    EXPECT_EQ(Report(ReportName), expected);
    EXPECT_DISPLAY(run, ClearScreen + (c.readError ? "\r\n" + ReadErrorLines("EVENTCFG.DAT") : "\r\n"));
    EXPECT_EQ(run.output, ScreenBannerText(ProgramTitle, 14, 3));
    EXPECT_EQ(run.status, c.readError ? 1 : 0);
  }
}

TEST_F(EvntdumpTest, FindsBothFilesInTheQuickbbsDirectory) {
  PutBoard(Board(), EmptySchedule(551));
  // The folder's name is in small letters so that the capitals in the error line can be told from
  // the real path.
  const std::string lowerBoard = Board().string() + PathSeparator + "sub.dir";
  fs::create_directories(lowerBoard);
  // 29 records instead of 30: the read error is wanted, because its line is what shows the path
  // the program put together.
  PutBoard(lowerBoard, EmptySchedule(551));
  std::vector<std::string> values = {lowerBoard, lowerBoard + "/"};
  if (PathSeparator != '/') values.push_back(lowerBoard + PathSeparator);  // Windows: a backslash too
  for (const std::string& quickbbs : values) {
    SCOPED_TRACE(quickbbs);
    RunResult run = Run("evntdump", {.quickbbs = quickbbs});
    // The read error names the located path in capitals, with no doubled separator.
    const std::string path =
        Capitals((quickbbs.ends_with('/') ? quickbbs : lowerBoard + PathSeparator) + "EVENTCFG.DAT");
    // For a value ending in "sub.dir/" the line must end in "SUB.DIR/EVENTCFG.DAT", with the given
    // slash kept and none added.
    EXPECT_DISPLAY(run, ClearScreen + "\r\n" + ReadErrorLines(path));
    EXPECT_EQ(Report(ReportName), Lines(ReportHead) + RowsOfEmptySlots(1, 29));
    EXPECT_EQ(run.status, 1);
  }
}

TEST_F(EvntdumpTest, AMissingFileEndsTheRunWithAnEmptyReport) {
  struct Case {
    bool quickcfg;
    bool eventcfg;
    std::string named;
  };
  // With both files missing QUICKCFG.DAT is the one named, since it is looked for first.
  for (const Case& c :
       {Case{false, true, "QUICKCFG.DAT"}, Case{true, false, "EVENTCFG.DAT"}, Case{false, false, "QUICKCFG.DAT"}}) {
    SCOPED_TRACE(c.named);
    // All cases share one Work() folder, so the files of the case before must go.
    fs::remove(Work() / "QUICKCFG.DAT");
    fs::remove(Work() / "EVENTCFG.DAT");
    if (c.quickcfg) Put(Work() / "QUICKCFG.DAT", build::Bytes(2084));
    if (c.eventcfg) Put(Work() / "EVENTCFG.DAT", EmptySchedule(570));
    WriteBytes(Work() / ReportName, "an older report\r\n");
    RunResult run = Run("evntdump", {.quickbbs = Board().string()});
    EXPECT_DISPLAY(run, ClearScreen + NotFoundLines(c.named));
    // Not even the banner is printed: it waits until both files are found. A read error, by
    // contrast, comes after it.
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(fs::exists(Work() / ReportName));
    // The old text is gone although no input was found, so the report is emptied before the
    // search.
    EXPECT_EQ(Report(ReportName), "");
    EXPECT_EQ(run.status, 1);
  }
}

TEST_F(EvntdumpTest, AReadOnlyFileCountsAsNotFound) {
#ifdef _WIN32
  // The condition the test needs, an open for writing that is refused, cannot be set up there.
  GTEST_SKIP() << "a read-only file opens for writing under Wine run by root";
#endif
  // Run as an ordinary user: root may open a read-only file for writing.
  for (const std::string name : {"QUICKCFG.DAT", "EVENTCFG.DAT"}) {
    SCOPED_TRACE(name);
    PutBoard(Work(), EmptySchedule(570));
    PutBoard(Board(), EmptySchedule(570));
    // The run below goes under another user, who must be able to enter the folders and create the
    // report in Work().
    OpenFoldersToEveryone();
    fs::permissions(Work() / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    RunResult run = Run("evntdump", {.quickbbs = Board().string(), .unprivileged = true});
    // The search goes on to the QUICKBBS directory, whose copy is used.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Report(ReportName), Lines(ReportHead) + RowsOfEmptySlots(1, 30) + "\r\n");

    // Now neither copy can be opened for writing, so the search ends with the not-found message.
    fs::permissions(Board() / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    run = Run("evntdump", {.quickbbs = Board().string(), .unprivileged = true});
    EXPECT_DISPLAY(run, ClearScreen + NotFoundLines(name));
    EXPECT_EQ(run.status, 1);
    // Gives write permission back so that the next pass can put its files in place again.
    fs::permissions(Work() / name, fs::perms::owner_all);
    fs::permissions(Board() / name, fs::perms::owner_all);
  }
}

TEST_F(EvntdumpTest, AScheduleOpenInAnotherProgramIsNotFoundWhereFilesAreShared) {
  PutBoard(Work(), EmptySchedule(570));
  // Held open for reading and writing, sharing it with everybody.
  std::fstream other(Work() / "EVENTCFG.DAT", std::ios::in | std::ios::out | std::ios::binary);
  // Opening with both in and out neither creates nor empties the file, so the schedule is intact.
  // The stream has to stay open until the run is over, which its scope ensures.
  ASSERT_TRUE(other.is_open());
  // With no terminal the messages arrive on standard error on both platforms, so one stream serves
  // both branches.
  RunResult run = Run("evntdump", {.quickbbs = Board().string(), .withTerminal = false});
#ifdef _WIN32
  // EVNTDUMP opens its files without sharing, which fails while it is open.
  EXPECT_EQ(run.errors, NotFoundLines("EVENTCFG.DAT"));
  EXPECT_EQ(run.status, 1);
#else
  // No sharing modes: the file opens all the same.
  EXPECT_EQ(run.errors, "\r\n");
  EXPECT_EQ(run.status, 0);
#endif
}

TEST_F(EvntdumpTest, AReportThatCannotBeCreatedEndsWithARuntimeError) {
  PutBoard(Work(), EmptySchedule(570));
  fs::create_directory(Work() / ReportName);
  RunResult run = Run("evntdump");
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.errors.rfind("Runtime error 5: ", 0), 0u) << run.errors;
  EXPECT_EQ(run.output, "");
  // The display has been cleared already, so that step comes before the report is created.
  EXPECT_DISPLAY(run, ClearScreen);
}

TEST_F(EvntdumpTest, AFullDiskEndsWithRuntimeError101) {
  PutBoard(Work(), EmptySchedule(570));
#ifndef _WIN32  // Windows has no full device to put in the report's place
  // The link lets the report be opened normally, while each write to the device fails for lack of
  // space.
  fs::create_symlink("/dev/full", Work() / ReportName);
  RunResult report = Run("evntdump");
  EXPECT_EQ(report.status, 101);
  EXPECT_EQ(report.errors.rfind("Runtime error 101: ", 0), 0u) << report.errors;
  // Removes the link, not the device, so that in the next run standard output alone is full.
  fs::remove(Work() / ReportName);
#endif

  RunResult console = Run("evntdump", {.output = Output::DevFull});
  EXPECT_EQ(console.status, 101);
  EXPECT_EQ(console.errors.rfind("Runtime error 101: ", 0), 0u) << console.errors;
}

// The console's failure surfaces at the check after the report is created,
// so an old report is emptied first.
TEST_F(EvntdumpTest, AClosedStandardOutputEmptiesAnOldReportAndEndsWithRuntimeError6) {
  PutBoard(Work(), EmptySchedule(570));
  WriteBytes(Work() / ReportName, "an older report\r\n");
  RunResult run = Run("evntdump", {.output = Output::Closed});
  // The failure of the first console write is not noticed at once but at the next check, hence the
  // emptied report below.
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.errors.rfind("Runtime error 6: ", 0), 0u) << run.errors;
  EXPECT_TRUE(fs::exists(Work() / ReportName));
  EXPECT_EQ(Report(ReportName), "");
}

}  // namespace
}  // namespace qbbs::test

// Every program started with standard streams closed, or with a report it
// cannot write: no crash, no console text in the report, and the exit
// status the frame gives.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/e2e/program_table.h"
#include "tests/e2e/program_test.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// Each test runs once for every row of ProgramCases(), and the row says which board to lay out,
// which program to run and what its report is called.
class HostileStartTest : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {
 protected:
  void SetUp() override { GetParam().layOutBoard(Work()); }
  std::string ReportOf() const { return Report(GetParam().reportName); }
  // Looks at the name itself and follows no link, so a link whose target is missing still counts
  // as a report.
  bool ReportExists() const { return fs::exists(fs::symlink_status(Work() / GetParam().reportName)); }
};

// A run with all streams open comes first and gives the report and console text that the runs with
// a closed stream must match when they succeed.
TEST_P(HostileStartTest, ClosedStandardStreams) {
  const ProgramCase& c = GetParam();
  RunResult normal = Run(c.program);
  ASSERT_EQ(normal.status, 0);
  const std::string complete = ReportOf();

  struct Case {
    const char* closed;
    bool output, errors, input, terminal;
    int status;
  };
  // The status depends on standard output alone: the four rows that close it end with 6, and the
  // four that close only other streams end with 0.
  const Case cases[] = {
      {"standard input", false, false, true, true, 0},
      {"standard error", false, true, false, true, 0},
      {"standard error, no terminal", false, true, false, false, 0},
      {"standard input and error", false, true, true, true, 0},
      {"standard output", true, false, false, true, 6},
      {"standard output, no terminal", true, false, false, false, 6},
      {"all three", true, true, true, true, 6},
      {"all three, no terminal", true, true, true, false, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.closed);
    // Otherwise the report of the run before would still lie there, and a run that wrote none
    // could pass for one that did.
    fs::remove(Work() / c.reportName);
    RunResult run = Run(c.program, {.output = k.output ? Output::Closed : Output::File,
                                    .withTerminal = k.terminal,
                                    .stderrClosed = k.errors,
                                    .stdinClosed = k.input});
    EXPECT_EQ(run.status, k.status);
    if (k.status == 0) {
      EXPECT_EQ(ReportOf(), complete);
      EXPECT_EQ(run.output, normal.output);
    } else {
      // The run ends before the report is made, or leaves it empty.
      EXPECT_EQ(ReportOf(), "");
      EXPECT_EQ(run.output, "");
    }
    // This test must come before the one for status 6: the rows that close all three streams end
    // with 6 too, but have no standard error left to carry the message.
    if (k.errors) {
      EXPECT_EQ(run.errors, "");
    } else if (k.status == 6) {
      EXPECT_TRUE(run.errors.starts_with("Runtime error 6: ")) << run.errors;
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    } else if (k.terminal) {
      // Of the table, just the "standard input" row gets here. The terminal is asked for because
      // without one the display is standard error, which would then hold the display's text.
      EXPECT_EQ(run.errors, "");
    }
  }
}

// Where a closed standard output surfaces follows each program's order of
// steps: CONFDUMP and FILEDUMP check the console before they create the
// report, so an old report stays as it was; MAILDUMP and EVNTDUMP create
// (empty) it first.
TEST_P(HostileStartTest, AClosedStandardOutputLeavesAnOldReportAsTheStepOrderSays) {
  const ProgramCase& c = GetParam();
  // A program added to ProgramCases() needs an entry here too, since at() below throws for an
  // unknown name.
  const std::map<std::string, bool> emptiesOldReport = {
      {"confdump", false}, {"maildump", true}, {"filedump", false}, {"evntdump", true}};
  const std::string old = "an older report\r\n";
  WriteBytes(Work() / c.reportName, old);
  RunResult run = Run(c.program, {.output = Output::Closed});
  EXPECT_EQ(run.status, 6);
  EXPECT_TRUE(run.errors.starts_with("Runtime error 6: ")) << run.errors;
  EXPECT_EQ(ReportOf(), emptiesOldReport.at(c.program) ? "" : old);
}

// Each row puts an obstacle in place, runs the program, and then checks that the obstacle is still
// there and was not replaced by an ordinary file.
TEST_P(HostileStartTest, AReportThatCannotBeWrittenEndsWithARuntimeError) {
  const ProgramCase& c = GetParam();
  struct Case {
    const char* what;
    std::function<void()> prepare;
    Output output;
    int status;
    std::function<bool()> reportKept;
  };
  const fs::path report = Work() / c.reportName;
  // A name that cannot be opened as a file gives 5; the rows where the output has nowhere to go
  // give 101.
  const Case cases[] = {
      {"report name taken by a directory", [&] { fs::create_directory(report); }, Output::File, 5,
       [&] { return fs::is_directory(report) && fs::is_empty(report); }},
      {"old report a link to a full device", [&] { fs::create_symlink("/dev/full", report); }, Output::File, 101,
       [&] { return fs::is_symlink(report) && fs::read_symlink(report) == "/dev/full"; }},
      {"standard output on a full device", [] {}, Output::DevFull, 101, [] { return true; }},
      {"old report a named pipe nobody reads", [&] { ASSERT_EQ(mkfifo(report.c_str(), 0644), 0); }, Output::File, 101,
       [&] { return fs::is_fifo(report); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Clears what the row before left: the empty directory, the pipe, or the link itself and not
    // /dev/full behind it.
    fs::remove(report);
    k.prepare();
    RunResult run = Run(c.program, {.output = k.output});
    EXPECT_EQ(run.status, k.status);
    EXPECT_TRUE(run.errors.starts_with("Runtime error " + std::to_string(k.status) + ": ")) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_TRUE(k.reportKept());
  }
}

TEST_P(HostileStartTest, AnUnwritableCurrentDirectoryEndsWithRuntimeError5) {
  // As an ordinary user: root may create files in a folder without write permission.
  OpenFoldersToEveryone();
  // Only the write bits go, so the board can still be found and read, and creating the report is
  // what fails.
  fs::permissions(Work(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  RunResult run = Run(GetParam().program, {.unprivileged = true});
  EXPECT_EQ(run.status, 5);
  EXPECT_TRUE(run.errors.starts_with("Runtime error 5: ")) << run.errors;
  // Asks for the name, because reading the report gives an empty string both for an empty file and
  // for none.
  EXPECT_FALSE(ReportExists());
}

// The program's name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryProgram, HostileStartTest, ::testing::ValuesIn(ProgramCases()),
                         [](const auto& info) { return info.param.program; });

}  // namespace
}  // namespace qbbs::test

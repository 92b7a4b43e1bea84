// `--help` and `--version` (`-h`, `-V`), the two options every program
// answers: each writes its text on standard output and ends with status 0
// before anything else happens. Every other command line is refused with
// status 2, before the report is created or emptied.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_table.h"
#include "tests/e2e/program_test.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

const std::string OlderReport = "an older report\r\n";

// The line end of a refused command line's one line: a Windows program's
// standard error, not yet set to binary, writes its "\n" as CR LF.
#ifdef _WIN32
const std::string UsageLineEnd = "\r\n";
#else
const std::string UsageLineEnd = "\n";
#endif

// Where --help sends the reader for the report's contents: the manual page,
// on Windows the text of it that the zip holds beside the program.
std::string PageOf(const std::string& program) {
#ifdef _WIN32
  return "see man\\" + program + ".txt, in the folder of " + program + ".exe";
#else
  return "see man " + program;
#endif
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.insert(entry.path().string());
  return names;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

class StandardOptionsTest : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {
 protected:
  void SetUp() override {
    GetParam().layOutBoard(Work());
    WriteBytes(Work() / GetParam().reportName, OlderReport);
    before_ = Names(Work());
  }

  // Runs with `option` alone and checks what every such run shares: status
  // 0, the text on standard output only, no file made or changed.
  RunResult Answer(const std::string& option) {
    const RunResult run = Run(GetParam().program, {.quickbbs = Board().string(), .arguments = {option}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_DISPLAY(run, "");
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "an escape code";
    EXPECT_NE(run.output.find(GetParam().program), std::string::npos) << run.output;
    EXPECT_EQ(Report(GetParam().reportName), OlderReport);
    EXPECT_EQ(Names(Work()), before_);
    EXPECT_TRUE(fs::is_empty(Board()));
    return run;
  }

  std::set<std::string> before_;
};

TEST_P(StandardOptionsTest, HelpDescribesTheRun) {
  const ProgramCase& c = GetParam();
  const std::string text = Answer("--help").output;
  EXPECT_EQ(FirstLine(text), "Usage: " + c.program + " [-h | --help | -V | --version]");
  for (const std::string& named :
       {c.recordFile, c.reportName, std::string("QUICKBBS"), std::string("current directory"),
        std::string("Exit status"), std::string("101"), std::string("\n  2 "), PageOf(c.program)}) {
    EXPECT_NE(text.find(named), std::string::npos) << named;
  }
}

TEST_P(StandardOptionsTest, VersionNamesTheProgramItsPackageAndLicence) {
  const std::string text = Answer("--version").output;
  EXPECT_EQ(FirstLine(text), GetParam().program + " 1.00");
  EXPECT_NE(text.find("qbbs-config-dump"), std::string::npos);
  EXPECT_NE(text.find("License MIT"), std::string::npos);
}

TEST_P(StandardOptionsTest, TheShortOptionsAreTheLongOnes) {
  EXPECT_EQ(Answer("-h").output, Answer("--help").output);
  EXPECT_EQ(Answer("-V").output, Answer("--version").output);
}

TEST_P(StandardOptionsTest, OnATerminalTheTextIsAllThatIsShown) {
  QBBS_SKIP_WITHOUT_TERMINAL();
  // Standard output is the display: no clear-screen code comes before it.
  const RunResult help = Run(GetParam().program, {.output = Output::Terminal, .arguments = {"--help"}});
  const RunResult file = Run(GetParam().program, {.arguments = {"--help"}});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.display, file.output);
  EXPECT_EQ(Report(GetParam().reportName), OlderReport);
}

TEST_P(StandardOptionsTest, AFailedWriteEndsWithARuntimeError) {
  struct Case {
    Output output;
    int status;
  };
  for (const Case& c : {Case{Output::DevFull, 101}, Case{Output::Closed, 6}}) {
    for (const std::string option : {"--help", "--version"}) {
      SCOPED_TRACE(option + " " + std::to_string(c.status));
      const RunResult run = Run(GetParam().program, {.output = c.output, .arguments = {option}});
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.errors.rfind("Runtime error " + std::to_string(c.status) + ": ", 0), 0u) << run.errors;
      EXPECT_EQ(Report(GetParam().reportName), OlderReport);
      EXPECT_EQ(Names(Work()), before_);
    }
  }
}

// Each command line with the argument that its one line names.
struct RefusedLine {
  std::vector<std::string> arguments;
  std::string refused;
};

const std::vector<RefusedLine>& RefusedLines() {
  static const std::vector<RefusedLine> lines = {
      {{"--help", "--version"}, "--version"},
      {{"--version", "--help"}, "--help"},
      {{"--help", "x"}, "x"},
      {{"-h", "-V"}, "-V"},
      {{"x", "--help"}, "x"},
      {{"--HELP"}, "--HELP"},
      {{"--Version"}, "--Version"},
      {{"-H"}, "-H"},
      {{"-v"}, "-v"},
      {{"--help=all"}, "--help=all"},
      {{"--hel"}, "--hel"},
      {{"--versions"}, "--versions"},
      {{"help"}, "help"},
      {{"/?"}, "/?"},
      {{"--"}, "--"},
      {{""}, ""},
      {{"QUICKCFG.DAT"}, "QUICKCFG.DAT"},
      {{"/home/sysop/board"}, "/home/sysop/board"},
  };
  return lines;
}

// A mistyped option, or a board's folder given as an argument, would be an
// ordinary run that empties the kept report (and, with no board found,
// leaves it empty): each is refused before the report is touched.
TEST_P(StandardOptionsTest, AnyOtherCommandLineIsRefusedAndLeavesTheKeptReport) {
  const ProgramCase& c = GetParam();
  const std::string usage = "Usage: " + c.program + " [-h | --help | -V | --version]";
  const fs::path noBoard = NewFolder("no-board");
  for (const RefusedLine& line : RefusedLines()) {
    for (const fs::path& board : {Board(), noBoard}) {
      SCOPED_TRACE(line.arguments.front() + (line.arguments.size() > 1 ? " " + line.arguments.back() : "") + " " +
                   board.filename().string());
      const RunResult run = Run(c.program, {.quickbbs = board.string(), .arguments = line.arguments});
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.output, "");
      EXPECT_DISPLAY(run, "");
      EXPECT_EQ(run.errors, usage + " (no other argument is read: \"" + line.refused + "\")" + UsageLineEnd);
      EXPECT_EQ(Report(c.reportName), OlderReport);
      EXPECT_EQ(Names(Work()), before_);
    }
  }
}

TEST_P(StandardOptionsTest, ARefusedCommandLineCreatesNoReport) {
  const ProgramCase& c = GetParam();
  fs::remove(Work() / c.reportName);
  for (const RefusedLine& line : RefusedLines()) {
    SCOPED_TRACE(line.arguments.front());
    const RunResult run = Run(c.program, {.quickbbs = Board().string(), .arguments = line.arguments});
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(fs::exists(Work() / c.reportName));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, StandardOptionsTest, ::testing::ValuesIn(ProgramCases()),
                         [](const auto& info) { return info.param.program; });

}  // namespace
}  // namespace qbbs::test

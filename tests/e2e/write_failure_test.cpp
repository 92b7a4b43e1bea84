// Every program, with the size of the files it may write limited: the run
// ends with run-time error 101, never with a signal; the file holds the
// start of the whole output, and every other stream holds exactly what the
// program wrote on it before the write that failed, as its order of steps
// gives. Standard output is a pipe and the display is standard error.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "examples/generator/msg_area_file.h"
#include "examples/generator/record_builder.h"
#include "tests/e2e/program_table.h"
#include "tests/e2e/program_test.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

enum class Stream { Console, Display, Report };

// A run of lines a program writes on one stream, in the order of its steps.
struct Step {
  Stream stream;
  int lines;  // Rest: the report lines the other steps do not account for
};
constexpr int Rest = -1;

// Each program's order of writes, from its start-up to its end.
const std::map<std::string, std::vector<Step>>& StepOrders() {
  static const std::map<std::string, std::vector<Step>> orders = {
      // An empty line and the banner (22 lines); the report up to its
      // closing line; the console's closing line, the report's, an empty line.
      {"confdump",
       {{Stream::Console, 22},
        {Stream::Report, Rest},
        {Stream::Console, 1},
        {Stream::Report, 1},
        {Stream::Console, 1}}},
      // The display's empty line, the report's, the banner, the report's
      // head and blocks, the display's second empty line, the closing lines.
      {"maildump",
       {{Stream::Display, 1},
        {Stream::Report, 1},
        {Stream::Console, 22},
        {Stream::Report, Rest},
        {Stream::Display, 1},
        {Stream::Report, 4}}},
      // The report's empty line, the banner, the report up to the thank-you
      // line, the console's thank-you line, the report's, the single space.
      {"filedump",
       {{Stream::Report, 1},
        {Stream::Console, 22},
        {Stream::Report, Rest},
        {Stream::Console, 1},
        {Stream::Report, 1},
        {Stream::Console, 1}}},
      // The report's empty line, the banner, the report banner, the
      // display's empty line, the table and the last empty line.
      {"evntdump",
       {{Stream::Report, 1}, {Stream::Console, 22}, {Stream::Report, 5}, {Stream::Display, 1}, {Stream::Report, Rest}}},
  };
  return orders;
}

// The first `count` lines of a text whose lines end with CR LF.
std::string FirstLines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count; ++i) {
    std::size_t at = text.find("\r\n", end);
    if (at == std::string::npos) return text;
    end = at + 2;
  }
  return text.substr(0, end);
}

// LineCount as an int, for the step arithmetic.
int LineCountOf(const std::string& text) { return static_cast<int>(LineCount(text)); }

// What the console and the display hold when the write of line `failing`
// on `failed` (counted from 0) is the first that fails.
struct Before {
  int consoleLines = 0;
  int displayLines = 0;
  int reportLines = 0;
};
Before BeforeFailure(const std::vector<Step>& steps, int reportTotal, Stream failed, int failing) {
  int named = 0;
  for (const Step& step : steps) {
    if (step.stream == Stream::Report && step.lines != Rest) named += step.lines;
  }
  Before before;
  for (const Step& step : steps) {
    const int lines = step.lines == Rest ? reportTotal - named : step.lines;
    int& done = step.stream == Stream::Console   ? before.consoleLines
                : step.stream == Stream::Display ? before.displayLines
                                                 : before.reportLines;
    if (step.stream == failed && failing < done + lines) {
      done = failing;
      return before;
    }
    done += lines;
  }
  return before;
}

class WriteFailureTest : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {
 protected:
  // Calls `check(limit, folder)` for every limit of `limits`, spread over
  // threads; each thread has a folder of its own, holding the board.
  void ForEveryLimit(const std::vector<long>& limits, const std::function<void(const fs::path&)>& prepare,
                     const std::function<void(long, const fs::path&)>& check) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      fs::path folder = NewFolder("limits-" + std::to_string(t));
      prepare(folder);
      workers.emplace_back([&, folder] {
        for (std::size_t i = next++; i < limits.size(); i = next++) check(limits[i], folder);
      });
    }
    for (std::thread& worker : workers) worker.join();
  }

  // Runs the program on the board that `layOut` writes, with the report
  // limited to each of `limits`, and checks the report, standard output and
  // display of every run against the whole run's.
  void CheckReportCuts(const std::string& program, const std::string& reportName,
                       const std::function<void(const fs::path&)>& layOut, const std::vector<long>& limits) {
    const std::vector<Step>& steps = StepOrders().at(program);
    layOut(Work());
    const RunOptions options{.output = Output::Pipe, .withTerminal = false};
    RunResult whole = Run(program, options);
    ASSERT_EQ(whole.status, 0);
    const std::string complete = Report(reportName);
    ASSERT_GE(complete.size(), 200u);
    const int reportLines = LineCountOf(complete);
    ForEveryLimit(limits, layOut, [&](long limit, const fs::path& folder) {
      SCOPED_TRACE("limit " + std::to_string(limit));
      RunOptions limited = options;
      limited.workDir = folder;
      limited.fileSizeLimit = limit;
      RunResult run = Run(program, limited);
      const std::string written = ReadBytes(folder / reportName);
      const bool cut = limit < static_cast<long>(complete.size());
      if (!cut) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(written, complete);
        EXPECT_EQ(run.output, whole.output);
        EXPECT_EQ(run.errors, whole.errors);
        return;
      }
      EXPECT_EQ(run.status, 101);
      EXPECT_EQ(written, complete.substr(0, static_cast<std::size_t>(limit)));
      // The write that fails is the one of the line that byte `limit` is in.
      const int failing = LineCountOf(complete.substr(0, static_cast<std::size_t>(limit)));
      const Before before = BeforeFailure(steps, reportLines, Stream::Report, failing);
      EXPECT_EQ(run.output, FirstLines(whole.output, before.consoleLines));
      const std::string display = FirstLines(whole.errors, before.displayLines);
      ASSERT_EQ(run.errors.substr(0, display.size()), display);
      const std::string message = run.errors.substr(display.size());
      EXPECT_EQ(message.rfind("Runtime error 101: ", 0), 0u) << message;
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    });
  }
};

std::vector<long> EveryLimitUpTo(std::size_t last) {
  std::vector<long> limits;
  for (long limit = 0; limit <= static_cast<long>(last); ++limit) limits.push_back(limit);
  return limits;
}

TEST_P(WriteFailureTest, AReportCutAtEveryLengthLeavesTheOtherStreamsAsBeforeTheFailedWrite) {
  const ProgramCase& c = GetParam();
  c.layOutBoard(Work());
  RunResult whole = Run(c.program, {.output = Output::Pipe, .withTerminal = false});
  ASSERT_EQ(whole.status, 0);
  CheckReportCuts(c.program, c.reportName, c.layOutBoard, EveryLimitUpTo(Report(c.reportName).size()));
}

TEST_P(WriteFailureTest, StandardOutputCutAtEveryLengthEndsWithRuntimeError101) {
  const ProgramCase& c = GetParam();
  c.layOutBoard(Work());
  RunResult whole = Run(c.program);
  ASSERT_EQ(whole.status, 0);
  ASSERT_GE(whole.output.size(), 200u);
  // With the report on the null device, standard output is the only file written.
  ForEveryLimit(
      EveryLimitUpTo(whole.output.size()),
      [&](const fs::path& folder) {
        c.layOutBoard(folder);
        fs::create_symlink("/dev/null", folder / c.reportName);
      },
      [&](long limit, const fs::path& folder) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        RunResult run = Run(c.program, {.workDir = folder, .fileSizeLimit = limit});
        const bool cut = limit < static_cast<long>(whole.output.size());
        EXPECT_EQ(run.status, cut ? 101 : 0);
        EXPECT_EQ(run.output, whole.output.substr(0, static_cast<std::size_t>(limit)));
        if (cut) {
          EXPECT_EQ(run.errors.rfind("Runtime error 101: ", 0), 0u) << run.errors;
          EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1);
        } else {
          EXPECT_EQ(run.errors, "");
        }
      });
}

// Standard output on a device where every write fails: the report holds
// only what the program writes on it before its first console line, and so
// does the display.
TEST_P(WriteFailureTest, AFullStandardOutputStopsEverythingAfterTheFirstConsoleLine) {
  const ProgramCase& c = GetParam();
  c.layOutBoard(Work());
  RunResult whole = Run(c.program, {.output = Output::Pipe, .withTerminal = false});
  ASSERT_EQ(whole.status, 0);
  const std::string complete = Report(c.reportName);

  RunResult run = Run(c.program, {.output = Output::DevFull, .withTerminal = false});
  EXPECT_EQ(run.status, 101);
  const Before before = BeforeFailure(StepOrders().at(c.program), LineCountOf(complete), Stream::Console, 0);
  EXPECT_EQ(Report(c.reportName), FirstLines(complete, before.reportLines));
  const std::string display = FirstLines(whole.errors, before.displayLines);
  ASSERT_EQ(run.errors.substr(0, display.size()), display);
  EXPECT_EQ(run.errors.rfind("Runtime error 101: ", display.size()), display.size()) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, WriteFailureTest, ::testing::ValuesIn(ProgramCases()),
                         [](const auto& info) { return info.param.program; });

// A report of more than twice the streams' buffer, so that a write can also
// fail inside a later flush: limits at a stride through the report, and
// every limit close to each multiple of the buffer size.
class LargeReportWriteFailureTest : public WriteFailureTest {};

void LayOutLargeMaildumpBoard(const fs::path& folder) {
  std::vector<build::MsgAreaFields> areas(200);
  for (std::size_t i = 0; i < areas.size(); i += 4) {
    areas[i] = {.areaName = "Area number " + std::to_string(i + 1), .originLine = "A large board"};
  }
  build::WriteFile(folder / "MSGCFG.DAT", build::MsgAreaFileBytes(areas));
}

TEST_F(LargeReportWriteFailureTest, AMaildumpReportCutInALaterFlush) {
  LayOutLargeMaildumpBoard(Work());
  RunResult whole = Run("maildump", {.output = Output::Pipe, .withTerminal = false});
  ASSERT_EQ(whole.status, 0);
  const std::size_t size = Report("275ZOZ.OUT").size();
  constexpr std::size_t Buffer = 16 * 1024;
  ASSERT_GT(size, 2 * Buffer);
  std::vector<long> limits;
  for (std::size_t limit = 0; limit <= size; limit += 397) limits.push_back(static_cast<long>(limit));
  for (std::size_t edge = Buffer; edge < size; edge += Buffer) {
    for (std::size_t limit = edge - 3; limit <= edge + 3; ++limit) limits.push_back(static_cast<long>(limit));
  }
  limits.push_back(static_cast<long>(size) - 1);
  limits.push_back(static_cast<long>(size));
  CheckReportCuts("maildump", "275ZOZ.OUT", LayOutLargeMaildumpBoard, limits);
}

}  // namespace
}  // namespace qbbs::test

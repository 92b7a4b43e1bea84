// Every program, with the size of the files it may write limited to each
// length from 0 to the whole output: the run ends with run-time error 101,
// never with a signal, and what it wrote is the start of the whole output.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "program_table.h"
#include "program_test.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

class WriteFailureTest : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {
 protected:
  // Calls `check(limit, folder)` for every limit from 0 to `last`, spread
  // over threads; each thread has a folder of its own, holding the board.
  void ForEveryLimit(std::size_t last, const std::function<void(fs::path&)>& prepare,
                     const std::function<void(long, const fs::path&)>& check) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::atomic<long> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      fs::path folder = NewFolder("limits-" + std::to_string(t));
      prepare(folder);
      workers.emplace_back([&, folder] {
        for (long limit = next++; limit <= static_cast<long>(last); limit = next++) check(limit, folder);
      });
    }
    for (std::thread& worker : workers) worker.join();
  }
};

// The outcome of a run whose written file was limited to `limit` bytes.
void ExpectEndAt(long limit, const std::string& complete, const RunResult& run, const std::string& written) {
  const bool cut = limit < static_cast<long>(complete.size());
  EXPECT_EQ(run.status, cut ? 101 : 0) << "limit " << limit;
  if (cut) {
    EXPECT_EQ(run.errors.rfind("Runtime error 101: ", 0), 0u) << "limit " << limit << ": " << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << "limit " << limit;
    EXPECT_LE(written.size(), static_cast<std::size_t>(limit));
  } else {
    EXPECT_EQ(run.errors, "") << "limit " << limit;
  }
  EXPECT_EQ(complete.substr(0, written.size()), written) << "limit " << limit << ": not the start of the whole output";
  if (!cut) {
    EXPECT_EQ(written, complete) << "limit " << limit;
  }
}

TEST_P(WriteFailureTest, AReportCutAtEveryLengthEndsWithRuntimeError101) {
  const ProgramCase& c = GetParam();
  c.layOutBoard(Work());
  // With the console on the terminal, the report is the only file written.
  RunResult whole = Run(c.program, {.output = Output::Terminal});
  ASSERT_EQ(whole.status, 0);
  const std::string complete = Report(c.reportName);
  ASSERT_GE(complete.size(), 200u);
  ForEveryLimit(
      complete.size(), [&](fs::path& folder) { c.layOutBoard(folder); },
      [&](long limit, const fs::path& folder) {
        RunResult run = Run(c.program, {.workDir = folder, .output = Output::Terminal, .fileSizeLimit = limit});
        ExpectEndAt(limit, complete, run, ReadBytes(folder / c.reportName));
      });
}

TEST_P(WriteFailureTest, StandardOutputCutAtEveryLengthEndsWithRuntimeError101) {
  const ProgramCase& c = GetParam();
  c.layOutBoard(Work());
  RunResult whole = Run(c.program);
  ASSERT_EQ(whole.status, 0);
  ASSERT_GE(whole.output.size(), 200u);
  // With the report on the null device, standard output is the only file written.
  ForEveryLimit(
      whole.output.size(),
      [&](fs::path& folder) {
        c.layOutBoard(folder);
        fs::create_symlink("/dev/null", folder / c.reportName);
      },
      [&](long limit, const fs::path& folder) {
        RunResult run = Run(c.program, {.workDir = folder, .fileSizeLimit = limit});
        ExpectEndAt(limit, whole.output, run, run.output);
      });
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, WriteFailureTest, ::testing::ValuesIn(ProgramCases()),
                         [](const auto& info) { return info.param.program; });

}  // namespace
}  // namespace qbbs::test

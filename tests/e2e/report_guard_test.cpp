// A report that is another name of one of the run's inputs, on every
// platform: the run ends with run-time error 5 and the input is kept.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "examples/generator/config_file.h"
#include "examples/generator/event_file.h"
#include "examples/generator/record_builder.h"
#include "tests/e2e/program_test.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// Each refusal test makes the report's name a hard link to an input, runs the program and passes
// the result to ExpectRefused().
class ReportGuardTest : public ProgramTest {
 protected:
  void LayOutEventBoard(const fs::path& folder) {
    build::WriteFile(folder / "QUICKCFG.DAT", build::Bytes(2084));
    // Thirty default-valued event records: the tests compare files and reports as wholes, so no
    // field needs a value of its own.
    build::WriteFile(folder / "EVENTCFG.DAT", build::EventFileBytes(std::vector<build::EventFields>(30)));
  }
  void ExpectRefused(const RunResult& run, const std::string& report, const std::string& input) {
    EXPECT_EQ(run.status, 5);
    // A search back from position 0 can match only at the start, so this gives 0 for the prefix
    // and npos otherwise.
    EXPECT_EQ(run.errors.rfind("Runtime error 5: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(report), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(input), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
  }
};

// Run() also fails the test when the input's bytes, size or times changed.
TEST_F(ReportGuardTest, AReportHardLinkedToAnInputIsRefused) {
  build::WriteFile(Work() / "QUICKCFG.DAT", build::ConfigRecordBytes({.systemName = "Kept"}));
  const std::string before = ReadBytes(Work() / "QUICKCFG.DAT");
  // A hard link has no target path to resolve: comparing the two paths would not show that they
  // are one file.
  fs::create_hard_link(Work() / "QUICKCFG.DAT", Work() / "275ZIV.OUT");
  ExpectRefused(Run("confdump"), "275ZIV.OUT", "QUICKCFG.DAT");
  EXPECT_EQ(ReadBytes(Work() / "QUICKCFG.DAT"), before);
}

TEST_F(ReportGuardTest, AReportHardLinkedToAnInputInTheQuickbbsDirectoryIsRefused) {
  LayOutEventBoard(Board());
  for (const char* input : {"QUICKCFG.DAT", "EVENTCFG.DAT"}) {
    SCOPED_TRACE(input);
    // Creating a link throws if its name exists, so the second round needs the first one's
    // removed. The input keeps its bytes under its own name.
    fs::remove(Work() / "275VORAR.OUT");
    const std::string before = ReadBytes(Board() / input);
    fs::create_hard_link(Board() / input, Work() / "275VORAR.OUT");
    ExpectRefused(Run("evntdump", {.quickbbs = Board().string()}), "275VORAR.OUT", input);
    EXPECT_EQ(ReadBytes(Board() / input), before);
  }
}

TEST_F(ReportGuardTest, AnOlderReportIsStillReplaced) {
  LayOutEventBoard(Work());
  ASSERT_EQ(Run("evntdump").status, 0);
  const std::string complete = Report("275VORAR.OUT");
  // Any x left behind the new report would break the comparison below, so overwriting from the
  // start without cutting the length is not enough.
  WriteBytes(Work() / "275VORAR.OUT", std::string(100000, 'x'));
  ASSERT_EQ(Run("evntdump").status, 0);
  EXPECT_EQ(Report("275VORAR.OUT"), complete);
}

}  // namespace
}  // namespace qbbs::test

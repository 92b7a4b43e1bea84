// How many system calls each program makes on the demo board read from the
// QUICKBBS folder, counted with strace: a run looks at each folder, file and
// stream once, so the count stays close to what reading the input and
// writing the outputs needs.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "tests/e2e/program_table.h"
#include "tests/e2e/program_test.h"
#include "tests/support/sanitizers.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

constexpr int MostSystemCalls = 50;

class SystemCallCountTest : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {};

// The calls column of the "total" line of strace -c.
int TotalCalls(const std::string& summary) {
  std::istringstream lines(summary);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.size() >= 5 && fields.back() == "total") return std::stoi(fields[3]);
  }
  return -1;
}

TEST_P(SystemCallCountTest, AtMostFiftyOnTheDemoBoardFromAnEmptyFolder) {
#ifdef QBBS_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers make system calls of their own";
#endif
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: the system calls cannot be counted";
  for (const build::BoardFile& file : build::DemoBoardFiles()) Put(Board() / file.name, file.bytes);
  const fs::path summary = NewFolder("trace") / "summary";
  RunResult run = Run(GetParam().program, {.quickbbs = Board().string() + "/",
                                           .withTerminal = false,
                                           .wrapper = {strace, "-f", "-c", "-o", summary.string()}});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string counted = ReadBytes(summary);
  const int calls = TotalCalls(counted);
  ASSERT_GT(calls, 0) << counted;
  EXPECT_LE(calls, MostSystemCalls) << counted;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, SystemCallCountTest, ::testing::ValuesIn(ProgramCases()),
                         [](const auto& info) { return info.param.program; });

}  // namespace
}  // namespace qbbs::test

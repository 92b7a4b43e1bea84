// Messages of runs whose system calls fail where they seldom do: a close
// made to fail under strace, and qbbsconf short of descriptors or memory.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/program_table.h"
#include "tests/e2e/program_test.h"
#include "tests/support/sanitizers.h"
#include "tests/support/shared_qbbsconf.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

class ResourceMessagesTest : public ProgramTest {};

const ProgramCase& Filedump() {
  const auto& cases = ProgramCases();
  return *std::find_if(cases.begin(), cases.end(), [](const ProgramCase& c) { return c.program == "filedump"; });
}

// FILEDUMP's failed close of FILECFG.DAT names the file as every other
// failure does: each control byte of the path a '?' on a terminal, the path
// byte for byte where standard error is redirected.
TEST_F(ResourceMessagesTest, AFailedCloseOfTheAreaFileNamesItEscapedOnATerminal) {
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  const fs::path board = NewFolder("board\x1b[31m\x7f");
  Filedump().layOutBoard(board);
  const std::string path = board.string() + "/FILECFG.DAT";
  std::string escaped = path;
  std::replace(escaped.begin(), escaped.end(), '\x1b', '?');
  std::replace(escaped.begin(), escaped.end(), '\x7f', '?');
  const std::vector<std::string> failingClose = {
      strace,        "-E", NoLeakCheck(),           "-f", "-qq", "-o", "/dev/null", "-P", path, "-e",
      "trace=close", "-e", "inject=close:error=EIO"};
  struct Case {
    bool onTerminal;
    std::string shown;
  };
  for (const Case& c : {Case{true, escaped}, Case{false, path}}) {
    SCOPED_TRACE(c.onTerminal ? "standard error on the terminal" : "standard error redirected");
    RunResult run =
        Run("filedump", {.quickbbs = board.string() + "/", .errorsOnTerminal = c.onTerminal, .wrapper = failingClose});
    EXPECT_EQ(run.status, 101);
    const std::string errors = c.onTerminal ? run.display : run.errors;
    const std::string message = "Runtime error 101: cannot close " + c.shown + " (" + std::strerror(EIO) + ")\r\n";
    EXPECT_TRUE(errors.ends_with(message)) << errors;
  }
}

// qbbsconf has its own messages and statuses: short of descriptors or
// memory it ends with status 1 and a line of its own, never with a report
// program's run-time error.
TEST_F(ResourceMessagesTest, QbbsconfShortOfResourcesSaysSoInItsOwnWords) {
#ifdef QBBS_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers need descriptors and memory beyond the limits swept";
#endif
#ifdef QBBS_WITHOUT_QBBSCONF
  GTEST_SKIP() << "qbbsconf is left out of this build (its configure says why, in the \"Left out\" line)";
#endif
#ifdef QBBS_QBBSCONF_SHARED
  GTEST_SKIP() << QBBS_QBBSCONF_SHARED_REASON;
#endif
  const std::string prlimit = FindTool("prlimit");
  if (prlimit.empty()) GTEST_SKIP() << "prlimit is not installed";
  Filedump().layOutBoard(Board());
  const RunResult complete =
      Run("qbbsconf", {.quickbbs = Board().string() + "/", .withTerminal = false, .arguments = {"export"}});
  ASSERT_EQ(complete.status, 0);
  // How a run under `limit` ended: Died where the C library's own start-up
  // died first, Done where it wrote the whole document.
  enum class End { Died, Short, Done };
  bool outOfMemory = false;
  auto runUnder = [&](const std::string& limit) {
    SCOPED_TRACE(limit);
    // Not through Run(), which takes a signal for a failure.
    RunResult run = RunProgram("qbbsconf", {.workDir = Work(),
                                            .quickbbs = Board().string() + "/",
                                            .withTerminal = false,
                                            .wrapper = {prlimit, limit},
                                            .arguments = {"export"}});
    if (run.signal != 0 || run.status == 127) return End::Died;
    EXPECT_EQ(run.errors.find("Runtime error"), std::string::npos) << run.errors;
    if (run.status == 0) {
      EXPECT_EQ(run.output, complete.output);
      return End::Done;
    }
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_TRUE(run.errors.starts_with("qbbsconf: ")) << run.errors;
    if (run.errors == "qbbsconf: out of memory\n") outOfMemory = true;
    return End::Short;
  };
  auto memoryLimit = [](long bytes) { return "--as=" + std::to_string(bytes) + ":" + std::to_string(bytes); };
  for (int n = 3; n <= 6; ++n) runUnder("--nofile=" + std::to_string(n) + ":" + std::to_string(n));
  constexpr long Step = 256L << 10;
  long lastDied = -1;
  long firstDone = -1;
  for (long bytes = 0; bytes <= (24L << 20); bytes += Step) {
    const End end = runUnder(memoryLimit(bytes));
    if (end == End::Died && firstDone < 0) lastDied = bytes;
    if (end == End::Done && firstDone < 0) firstDone = bytes;
  }
  // The memory the program needs past its start-up may be less than one
  // step: the step in which it first got through is swept again finely.
  if (!outOfMemory && lastDied >= 0 && firstDone == lastDied + Step) {
    for (long bytes = lastDied + (16L << 10); bytes < firstDone; bytes += 16L << 10) runUnder(memoryLimit(bytes));
  }
  EXPECT_TRUE(outOfMemory) << "no limit swept ran short of memory";
}

}  // namespace
}  // namespace qbbs::test

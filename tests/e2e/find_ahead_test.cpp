// find over many processes reads ahead of what it writes: an archive that
// takes long holds back the writing of every item after it, not their
// reading, so the other workers go on with the items after it meanwhile.
// The archive is made to take long by holding its reader at the archive's
// opening.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/external_tool.h"
#include "tests/support/output_lines.h"
#include "tests/support/sanitizers.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

class FindAheadTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    if (FindOnPath("zip").empty()) GTEST_SKIP() << "no zip on the PATH";
    strace_ = FindTool("strace");
    if (strace_.empty()) GTEST_SKIP() << "strace is not installed";
    if (!FindAvailable()) GTEST_SKIP() << "this build has no find";
  }

  std::string strace_;
};

// The index of the first line of `lines` at or after `from` that holds
// `text`, or lines.size().
std::size_t LineWith(const std::vector<std::string>& lines, const std::string& text, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return i;
  }
  return lines.size();
}

// An archive first in the walk, held for two seconds at its opening, and a
// hundred files after it: with two workers, the other one has opened the
// last of them before the held one's opening returns. Holding back their
// reading until the archive's line is written, the walk would have
// opened only a few more by then.
TEST_F(FindAheadTest, OtherWorkersGoOnPastAnArchiveThatTakesLong) {
  const fs::path source = NewFolder("source"), root = NewFolder("ahead");
  fs::create_directories(source / "BBS");
  PutDemoBoard(source / "BBS");
  const fs::path held = root / "a-held.zip";
  ASSERT_EQ(RunTool(FindOnPath("zip"), {"-q", "-r", held.string(), "BBS"}, source).status, 0);
  for (int i = 1; i <= 100; ++i) WriteBytes(root / ("notes" + std::to_string(1000 + i) + ".txt"), "notes\n");
  const fs::path last = root / "notes1100.txt", trace = NewFolder("trace") / "openings";
  const RunResult one = Qbbsconf({"find", "-j", "1", root.string()});
  ASSERT_EQ(one.status, 0) << one.errors;
  const RunResult r =
      Qbbsconf({"find", "-j", "2", root.string()},
               {.wrapper = {strace_, "-E", NoLeakCheck(), "-f", "-qq", "-o", trace.string(), "-P", held.string(), "-P",
                            last.string(), "-e", "trace=openat", "-e", "inject=openat:delay_enter=2000000"},
                .environment = {NoLeakCheck()}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(r.output == one.output) << "the lines of one process at a time";
  // An opening held is shown as it is entered; one that another process's
  // line interrupts ends on a line of its own ("<... openat resumed>").
  const std::vector<std::string> lines = Lines(ReadBytes(trace));
  const std::size_t heldOpened = LineWith(lines, held.string()), lastOpened = LineWith(lines, last.string());
  ASSERT_LT(heldOpened, lines.size()) << ReadBytes(trace);
  ASSERT_LT(lastOpened, lines.size()) << ReadBytes(trace);
  const std::string heldProcess = lines[heldOpened].substr(0, lines[heldOpened].find(' '));
  const bool interrupted = lines[heldOpened].ends_with("<unfinished ...>");
  const std::size_t heldReturned = interrupted ? LineWith(lines, heldProcess + " <... openat resumed>") : heldOpened;
  EXPECT_LT(lastOpened, heldReturned) << ReadBytes(trace);
}

#endif

}  // namespace
}  // namespace qbbs::test

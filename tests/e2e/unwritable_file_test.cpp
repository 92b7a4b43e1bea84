// A configuration file that may not be written is taken as absent, as the
// DOS programs, which opened it for reading and writing, took it: each one
// passed over is named on standard error, so that a board "not found" says
// why. Standard error that stands in for the display holds the display's
// text alone.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/program_table.h"
#include "tests/e2e/program_test.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
class UnwritableFileTest : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {
 protected:
  // The note for the file `name` in `folder` ("the current directory" or
  // the QUICKBBS folder as the lookup takes it), passed over for `error`.
  std::string Note(const std::string& name, const std::string& folder, int error) const {
    return GetParam().program + ": " + name + " in " + folder + " may not be written (" + std::strerror(error) +
           "), so it is not taken\r\n";
  }
};

// A folder under the file's name opens for no one, root included; the run
// takes the QUICKBBS folder's file and says why.
TEST_P(UnwritableFileTest, AFolderUnderTheNameIsNamedAndTheSearchGoesOn) {
  const ProgramCase& c = GetParam();
  c.layOutBoard(Board());
  const RunResult plain = Run(c.program, {.quickbbs = Board().string()});
  ASSERT_EQ(plain.status, 0);
  const std::string report = Report(c.reportName);
  fs::create_directory(Work() / c.recordFile);

  const RunResult run = Run(c.program, {.quickbbs = Board().string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, Note(c.recordFile, "the current directory", EISDIR));
  EXPECT_EQ(run.output, plain.output);
  EXPECT_DISPLAY(run, plain.display);
  EXPECT_EQ(Report(c.reportName), report);

  // Without a terminal, standard error is the display: nothing is added.
  const RunResult alone = Run(c.program, {.quickbbs = Board().string(), .withTerminal = false});
  const RunResult plainAlone =
      Run(c.program, {.workDir = NewFolder("plain"), .quickbbs = Board().string(), .withTerminal = false});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.errors, plainAlone.errors);
}

// A read-only board, for a user who may not write it, is "not found", each
// of its files named with the reason.
TEST_P(UnwritableFileTest, AReadOnlyBoardIsNotFoundAndEachFileIsNamed) {
  const ProgramCase& c = GetParam();
  c.layOutBoard(Board());
  OpenFoldersToEveryone();
  for (const auto& entry : fs::directory_iterator(Board())) {
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const RunResult run = Run(c.program, {.quickbbs = Board().string(), .unprivileged = true});
  EXPECT_EQ(run.status, 1);
  // The first file looked up is the one named: the run ends there.
  const std::string first = c.program == "maildump" ? "MSGCFG.DAT" : "QUICKCFG.DAT";
  EXPECT_EQ(run.errors, Note(first, Board().string() + "/", EACCES));
  EXPECT_NE((run.output + run.display).find(first), std::string::npos) << "not found, as before";
  for (const auto& entry : fs::directory_iterator(Board())) fs::permissions(entry.path(), fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, UnwritableFileTest, ::testing::ValuesIn(ProgramCases()),
                         [](const auto& info) { return info.param.program; });
#endif

}  // namespace
}  // namespace qbbs::test

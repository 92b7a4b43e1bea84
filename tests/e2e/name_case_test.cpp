// Boards as they come off DOS disks: every configuration file is found
// whatever the letter case of its name, in the current directory and in
// the QUICKBBS directory alike, and the report is the one the upper-case
// board gives.
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/program_table.h"
#include "tests/e2e/program_test.h"
#include "tests/support/letter_case.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// QUICKCFG.DAT as QuickCfg.Dat, EVENTCFG.DAT as EventCfg.Dat.
std::string Mixed(const std::string& name) {
  std::string mixed = SmallLetters(name);
  for (std::size_t at : {std::size_t{0}, mixed.find("cfg"), mixed.find('.') + 1}) {
    mixed[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[at])));
  }
  return mixed;
}

// QUICKCFG.DAT as quickcfg.DAT.
std::string LowerBaseName(const std::string& name) {
  const std::size_t dot = name.find('.');
  return SmallLetters(name.substr(0, dot)) + name.substr(dot);
}

// QUICKCFG.DAT as QUICKCFG.dat.
std::string LowerExtension(const std::string& name) {
  const std::size_t dot = name.find('.');
  return name.substr(0, dot) + SmallLetters(name.substr(dot));
}

using BoardFiles = std::map<std::string, std::string>;  // upper-case name, bytes

class NameCaseTest : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {
 protected:
  void SetUp() override {
    const fs::path reference = NewFolder("reference");
    GetParam().layOutBoard(reference);
    for (const auto& entry : fs::directory_iterator(reference)) {
      files_[entry.path().filename().string()] = ReadBytes(entry.path());
    }
    empty_ = NewFolder("empty");
    expected_ = Run(GetParam().program, {.workDir = reference, .quickbbs = empty_.string()});
    ASSERT_EQ(expected_.status, 0);
    expectedReport_ = ReadBytes(reference / GetParam().reportName);
  }

  // The board's files in `folder`, each under the name `rename` gives it.
  void PutBoard(const fs::path& folder, std::string (*rename)(const std::string&)) const {
    for (const auto& [name, bytes] : files_) WriteBytes(folder / rename(name), bytes);
  }

  // Runs in `work` with QUICKBBS at `board` and checks the run gave the
  // upper-case board's report and console output.
  void ExpectTheUpperCaseReport(const fs::path& work, const fs::path& board) {
    const RunResult run = Run(GetParam().program, {.workDir = work, .quickbbs = board.string()});
    EXPECT_EQ(run.status, 0) << run.output << run.display;
    EXPECT_EQ(run.output, expected_.output);
    EXPECT_EQ(ReadBytes(work / GetParam().reportName), expectedReport_);
  }

  BoardFiles files_;
  fs::path empty_;
  RunResult expected_;
  std::string expectedReport_;
};

struct Renaming {
  const char* what;
  std::string (*rename)(const std::string&);
};

TEST_P(NameCaseTest, AnyCaseInEitherPlaceGivesTheUpperCaseBoardsReport) {
  for (const Renaming& r :
       {Renaming{"lower", SmallLetters}, Renaming{"mixed", Mixed}, Renaming{"base", LowerBaseName}}) {
    SCOPED_TRACE(r.what);
    const fs::path here = NewFolder(std::string("here-") + r.what);
    PutBoard(here, r.rename);
    ExpectTheUpperCaseReport(here, empty_);

    const fs::path work = NewFolder(std::string("work-") + r.what);
    const fs::path board = NewFolder(std::string("board-") + r.what);
    PutBoard(board, r.rename);
    ExpectTheUpperCaseReport(work, board);
  }
}

TEST_P(NameCaseTest, AnyCaseInTheCurrentDirectoryComesBeforeTheQuickbbsDirectory) {
  // The QUICKBBS directory holds files too short for any record.
  for (const auto& [name, bytes] : files_) WriteBytes(Board() / name, "x");
  PutBoard(Work(), Mixed);
  ExpectTheUpperCaseReport(Work(), Board());
}

// Folders that take the other case variants' names: chosen, they would not
// open, and the not-found exit would follow.
void PutFolders(const fs::path& folder, const BoardFiles& files, std::string (*rename)(const std::string&)) {
  for (const auto& entry : files) fs::create_directory(folder / rename(entry.first));
}

TEST_P(NameCaseTest, TheExactNameWinsOverAnotherCase) {
  if (NamesIgnoreCase) GTEST_SKIP() << "two names differing only in case cannot both be held";
  PutFolders(Work(), files_, SmallLetters);
  PutBoard(Work(), [](const std::string& name) { return name; });
  PutFolders(Work(), files_, Mixed);
  ExpectTheUpperCaseReport(Work(), empty_);
}

TEST_P(NameCaseTest, OfTwoCaseVariantsTheFirstInByteOrderIsUsed) {
  if (NamesIgnoreCase) GTEST_SKIP() << "two names differing only in case cannot both be held";
  // QUICKCFG.dat comes before QuickCfg.Dat and quickcfg.dat in byte order;
  // it is made between them, so that the order of making decides nothing.
  for (const fs::path& place : {Work(), Board()}) {
    SCOPED_TRACE(place.filename().string());
    PutFolders(place, files_, SmallLetters);
    PutBoard(place, LowerExtension);
    PutFolders(place, files_, Mixed);
  }
  ExpectTheUpperCaseReport(Work(), empty_);
  ExpectTheUpperCaseReport(NewFolder("elsewhere"), Board());
}

TEST_P(NameCaseTest, AReadOnlyCaseVariantCountsAsNotFound) {
  if (NamesIgnoreCase) GTEST_SKIP() << "the file system matches the case itself";
  const ProgramCase& c = GetParam();
  for (const auto& entry : files_) {
    const std::string& name = entry.first;
    SCOPED_TRACE(name);
    for (const auto& [other, bytes] : files_) WriteBytes(Work() / (other == name ? SmallLetters(other) : other), bytes);
    PutBoard(Board(), [](const std::string& n) { return n; });
    OpenFoldersToEveryone();
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(Work() / SmallLetters(name), readOnly);

    // Run as an ordinary user: root may open a read-only file for writing.
    // The search goes on to the QUICKBBS directory, whose copy is used.
    RunResult run = Run(c.program, {.quickbbs = Board().string(), .unprivileged = true});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, expected_.output);
    EXPECT_EQ(Report(c.reportName), expectedReport_);

    fs::permissions(Board() / name, readOnly);
    run = Run(c.program, {.quickbbs = Board().string(), .unprivileged = true});
    EXPECT_EQ(run.status, 1);
    // The message keeps the upper-case name.
    const std::regex notFound("\r\n" + name + " +not found in current directory or QUICKBBS environment path!\r\n");
    EXPECT_TRUE(std::regex_search(run.output + run.display, notFound)) << run.output << run.display;

    for (const auto& file : fs::directory_iterator(Work())) fs::remove(file.path());
    for (const auto& file : fs::directory_iterator(Board())) {
      fs::permissions(file.path(), fs::perms::owner_all);
      fs::remove(file.path());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, NameCaseTest, ::testing::ValuesIn(ProgramCases()),
                         [](const auto& info) { return info.param.program; });

class MaildumpNameCaseTest : public ProgramTest {};

TEST_F(MaildumpNameCaseTest, TheReadErrorNamesTheMatchedPathInCapitals) {
  // Too short for the first record: opened, then the first read fails.
  WriteBytes(Board() / "msgcfg.dat", std::string(100, '\0'));
  const RunResult run = Run("maildump", {.quickbbs = Board().string()});
  EXPECT_EQ(run.status, 1);
  const std::string path = Capitals(Board().string() + PathSeparator + "MSGCFG.DAT");
  const std::string errorLines = "\r\n\a               Error reading file - " + path + "\r\n\r\n";
  ASSERT_GE(run.output.size(), errorLines.size());
  EXPECT_EQ(run.output.substr(run.output.size() - errorLines.size()), errorLines);
}

}  // namespace
}  // namespace qbbs::test

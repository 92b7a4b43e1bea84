#include "common/locate.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "common/platform.h"
#include "tests/unit/process_environment.h"

namespace qbbs {
namespace {
namespace fs = std::filesystem;
using test::SetVariable;
using test::UnsetVariable;
constexpr auto Shared = platform::ConfigSharing::DenyNone;

const std::string Separator(1, platform::DirectorySeparator);

// The path a run finds `name` under, with QUICKBBS as it is now; empty when
// it is in neither place.
std::string FoundPath(std::string_view name) {
  SearchFolders folders;
  FoundFile found = FindConfigFile(folders, name, Shared);
  EXPECT_FALSE(found.failure);
  return found.file ? found.file->Path() : "";
}

TEST(QuickbbsDirectory, AppendsTheSeparatorOnlyWhereMissing) {
#ifdef _WIN32
  EXPECT_EQ(QuickbbsDirectory("C:\\QBBS"), "C:\\QBBS\\");
  EXPECT_EQ(QuickbbsDirectory("C:\\QBBS\\"), "C:\\QBBS\\");
  EXPECT_EQ(QuickbbsDirectory("C:/QBBS/"), "C:/QBBS/");  // a slash ends it as well
  EXPECT_EQ(QuickbbsDirectory("C:"), "C:\\");
  EXPECT_EQ(QuickbbsDirectory(""), "\\");  // the root of the current drive
  EXPECT_EQ(QuickbbsDirectory("bbs"), "bbs\\");
#else
  EXPECT_EQ(QuickbbsDirectory("/srv/qbbs"), "/srv/qbbs/");
  EXPECT_EQ(QuickbbsDirectory("/srv/qbbs/"), "/srv/qbbs/");
  EXPECT_EQ(QuickbbsDirectory(""), "/");
  EXPECT_EQ(QuickbbsDirectory("bbs"), "bbs/");
  EXPECT_EQ(QuickbbsDirectory("C:\\QBBS\\"), "C:\\QBBS\\/");  // a backslash is a name's character
#endif
}

// Runs each case in a fresh current directory with its own QUICKBBS.
class FindConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qbbs-locate-" + std::to_string(test::ProcessId()));
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "bbs");
    old_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    fs::current_path(old_);
    UnsetVariable("QUICKBBS");
    // Windows deletes no read-only file.
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    fs::remove_all(root_);
  }
  void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

  fs::path root_, old_;
};

TEST_F(FindConfigFileTest, PrefersTheCurrentDirectory) {
  Touch(root_ / "work/QUICKCFG.DAT");
  Touch(root_ / "bbs/QUICKCFG.DAT");
  SetVariable("QUICKBBS", (root_ / "bbs").string());
  EXPECT_EQ(FoundPath("QUICKCFG.DAT"), "QUICKCFG.DAT");
}

TEST_F(FindConfigFileTest, LooksInTheQuickbbsDirectoryWithOrWithoutSeparator) {
  Touch(root_ / "bbs/MSGCFG.DAT");
  SetVariable("QUICKBBS", (root_ / "bbs").string());
  EXPECT_EQ(FoundPath("MSGCFG.DAT"), (root_ / "bbs").string() + Separator + "MSGCFG.DAT");
  SetVariable("QUICKBBS", (root_ / "bbs").string() + "/");
  EXPECT_EQ(FoundPath("MSGCFG.DAT"), (root_ / "bbs").string() + "/MSGCFG.DAT");
}

TEST_F(FindConfigFileTest, GivesTheEmptyTextWhenInNeitherPlace) {
  SetVariable("QUICKBBS", (root_ / "bbs").string());
  EXPECT_EQ(FoundPath("EVENTCFG.DAT"), "");
  UnsetVariable("QUICKBBS");  // then the root directory is tried
  EXPECT_EQ(FoundPath("NO-SUCH-QBBS-FILE.DAT"), "");
}

TEST_F(FindConfigFileTest, UnsetOrEmptyQuickbbsMeansTheRootDirectory) {
  // A name relative to the root directory is found there only through the
  // separator alone ("/", on Windows "\\", the root of the current drive).
  const fs::path file = root_ / "bbs" / "ROOTED.DAT";
  Touch(file);
  const std::string name = fs::relative(file, file.root_path()).string();
  UnsetVariable("QUICKBBS");
  EXPECT_EQ(FoundPath(name), Separator + name);
  SetVariable("QUICKBBS", "");
  EXPECT_EQ(FoundPath(name), Separator + name);
}

TEST_F(FindConfigFileTest, ADirectoryOrAnUnwritableFileIsNotFound) {
  fs::create_directories(root_ / "work/FILECFG.DAT");
  EXPECT_FALSE(FileExists("FILECFG.DAT", Shared));
  EXPECT_FALSE(FileExists("", Shared));
  Touch(root_ / "work/EVENTCFG.DAT");
  EXPECT_TRUE(FileExists("EVENTCFG.DAT", Shared));
  fs::permissions(root_ / "work/EVENTCFG.DAT", fs::perms::owner_read);
  if (test::RunningAsRoot()) GTEST_SKIP() << "root opens a read-only file for writing; the check needs a normal user";
  EXPECT_FALSE(FileExists("EVENTCFG.DAT", Shared));
}

// Each file of the name that would not open is passed over and kept, with
// its folder and why, and the search goes on.
TEST_F(FindConfigFileTest, EachFilePassedOverIsKeptWithItsFolderAndWhy) {
  fs::create_directories(root_ / "work/FILECFG.DAT");
  SetVariable("QUICKBBS", (root_ / "bbs").string());
  SearchFolders folders;
  FoundFile found = FindConfigFile(folders, "FILECFG.DAT", Shared);
  EXPECT_FALSE(found.file);
  ASSERT_EQ(found.passedOver.size(), 1u);
  EXPECT_EQ(found.passedOver[0].folder, "");
  EXPECT_EQ(found.passedOver[0].name, "FILECFG.DAT");
  EXPECT_NE(found.passedOver[0].error, 0);

  Touch(root_ / "bbs/FILECFG.DAT");
  SearchFolders again;
  const FoundFile later = FindConfigFile(again, "FILECFG.DAT", Shared);
  ASSERT_TRUE(later.file);
  EXPECT_EQ(later.file->Path(), (root_ / "bbs").string() + Separator + "FILECFG.DAT");
  EXPECT_EQ(later.passedOver.size(), 1u) << "named though the search went on";

  // A file found at once passes nothing over.
  Touch(root_ / "work/EVENTCFG.DAT");
  SearchFolders third;
  EXPECT_TRUE(FindConfigFile(third, "EVENTCFG.DAT", Shared).passedOver.empty());
}

// A name given in another letter case: what the search returns for it, on a
// file system that tells case apart and on one that does not.
std::string AsMatched(const std::string& stored, const std::string& asked) {
  return platform::NamesIgnoreCase ? asked : stored;
}

TEST_F(FindConfigFileTest, FindsANameInAnyLetterCase) {
  Touch(root_ / "work/quickcfg.dat");
  Touch(root_ / "bbs/MsgCfg.Dat");
  SetVariable("QUICKBBS", (root_ / "bbs").string());
  EXPECT_EQ(FoundPath("QUICKCFG.DAT"), AsMatched("quickcfg.dat", "QUICKCFG.DAT"));
  EXPECT_EQ(FoundPath("MSGCFG.DAT"), (root_ / "bbs").string() + Separator + AsMatched("MsgCfg.Dat", "MSGCFG.DAT"));
}

TEST_F(FindConfigFileTest, AnyCaseInTheCurrentDirectoryComesBeforeTheQuickbbsDirectory) {
  Touch(root_ / "work/filecfg.DAT");
  Touch(root_ / "bbs/FILECFG.DAT");
  SetVariable("QUICKBBS", (root_ / "bbs").string());
  EXPECT_EQ(FoundPath("FILECFG.DAT"), AsMatched("filecfg.DAT", "FILECFG.DAT"));
}

TEST_F(FindConfigFileTest, AReadOnlyMatchIsNotFoundAndTheSearchGoesOn) {
  if (platform::NamesIgnoreCase) GTEST_SKIP() << "the file system matches the case itself";
  if (test::RunningAsRoot()) GTEST_SKIP() << "root opens a read-only file for writing; the check needs a normal user";
  SetVariable("QUICKBBS", (root_ / "bbs").string());
  const std::string inBoard = (root_ / "bbs").string() + Separator + "EVENTCFG.DAT";
  Touch(root_ / "bbs/EVENTCFG.DAT");
  // A read-only case variant counts as absent, as a read-only exact name does.
  Touch(root_ / "work/eventcfg.dat");
  fs::permissions(root_ / "work/eventcfg.dat", fs::perms::owner_read);
  EXPECT_EQ(FoundPath("EVENTCFG.DAT"), inBoard);
  // The exact name is the file meant even when it does not open: a writable
  // case variant beside it is not taken instead.
  fs::remove(root_ / "work/eventcfg.dat");
  Touch(root_ / "work/EVENTCFG.DAT");
  Touch(root_ / "work/EventCfg.Dat");
  fs::permissions(root_ / "work/EVENTCFG.DAT", fs::perms::owner_read);
  EXPECT_EQ(FoundPath("EVENTCFG.DAT"), inBoard);
  fs::permissions(root_ / "bbs/EVENTCFG.DAT", fs::perms::owner_read);
  EXPECT_EQ(FoundPath("EVENTCFG.DAT"), "");
}

struct MatchCase {
  const char* what;
  std::vector<std::string> entries;  // made in this order; a trailing '/' makes a folder
  std::string name;
  std::optional<std::string> expected;
  bool needsCaseSensitiveNames;  // two entries that differ only in case, or a match by listing
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.what; }

class MatchFileNameTest : public FindConfigFileTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchFileNameTest, MatchesAsDosDoes) {
  const MatchCase& c = GetParam();
  if (c.needsCaseSensitiveNames && platform::NamesIgnoreCase) GTEST_SKIP() << "the file system matches the case itself";
  const fs::path folder = root_ / "bbs";
  for (const std::string& entry : c.entries) {
    if (entry.back() == '/') {
      fs::create_directory(folder / entry.substr(0, entry.size() - 1));
    } else {
      Touch(folder / entry);
    }
  }
  EXPECT_EQ(MatchFileName(folder.string(), c.name), c.expected);
  EXPECT_EQ(MatchFileName(folder.string() + Separator, c.name), c.expected);
  // The empty directory text is the current directory.
  fs::current_path(folder);
  EXPECT_EQ(MatchFileName("", c.name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchFileNameTest,
    ::testing::Values(
        MatchCase{"Exact", {"QUICKCFG.DAT"}, "QUICKCFG.DAT", "QUICKCFG.DAT", false},
        MatchCase{"Absent", {"QUICKCFG.BAK"}, "QUICKCFG.DAT", std::nullopt, false},
        MatchCase{"Lower", {"quickcfg.dat"}, "QUICKCFG.DAT", "quickcfg.dat", true},
        MatchCase{"Mixed", {"QuickCfg.Dat"}, "QUICKCFG.DAT", "QuickCfg.Dat", true},
        MatchCase{"LowerBaseName", {"filecfg.DAT"}, "FILECFG.DAT", "filecfg.DAT", true},
        MatchCase{"AskedInLowerCase", {"MSGCFG.DAT"}, "msgcfg.dat", "MSGCFG.DAT", true},
        // "QUICKCFG.DAT" comes first in byte order, but the exact name wins.
        MatchCase{"ExactWins", {"QUICKCFG.DAT", "QuickCfg.Dat"}, "QuickCfg.Dat", "QuickCfg.Dat", true},
        // Made last to first, so that neither the order of making nor a
        // listing's own order gives the answer.
        MatchCase{
            "FirstInByteOrder", {"quickcfg.dat", "QuickCfg.Dat", "QUICKCFG.dat"}, "QUICKCFG.DAT", "QUICKCFG.dat", true},
        MatchCase{"FirstInByteOrderMadeFirst",
                  {"EVENTCFG.dat", "eventcfg.dat", "EventCfg.Dat"},
                  "EVENTCFG.DAT",
                  "EVENTCFG.dat",
                  true},
        // Only the letters A to Z fold: '@' and '`', '[' and '{' differ by
        // the same bit as a letter's two cases.
        MatchCase{"OnlyLettersFold", {"`VENT[1].DAT", "@VENT{1}.DAT"}, "@VENT[1].DAT", std::nullopt, true},
        MatchCase{"NonAsciiBytesDoNotFold", {"\xE4VENT.DAT"}, "\xC4VENT.DAT", std::nullopt, true},
        MatchCase{"WholeNameOnly",
                  {"QUICKCFG.DAT.BAK", "QUICKCFG.DA", "XQUICKCFG.DAT", "quickcfg.da"},
                  "QUICKCFG.DAT",
                  std::nullopt,
                  true},
        // A folder takes the name like any entry; it then does not open.
        MatchCase{"AFolderIsAnEntry", {"quickcfg.dat/"}, "QUICKCFG.DAT", "quickcfg.dat", true},
        MatchCase{"EmptyFolder", {}, "QUICKCFG.DAT", std::nullopt, false},
        MatchCase{"EmptyName", {"QUICKCFG.DAT"}, "", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MatchFileName, AFolderThatCannotBeListedHoldsNothing) {
  EXPECT_EQ(MatchFileName((fs::temp_directory_path() / "qbbs-no-such-folder").string(), "QUICKCFG.DAT"), std::nullopt);
}

TEST(SameNameIgnoringCase, OnlyTheLettersAToZMatchTheirOtherCase) {
  EXPECT_TRUE(SameNameIgnoringCase("quickcfg.dat", "QUICKCFG.DAT"));
  EXPECT_TRUE(SameNameIgnoringCase("QuickCfg.Dat", "QUICKCFG.DAT"));
  EXPECT_TRUE(SameNameIgnoringCase("QUICKCFG.DAT", "QUICKCFG.DAT"));
  EXPECT_FALSE(SameNameIgnoringCase("QUICKCFG.DAT ", "QUICKCFG.DAT"));
  EXPECT_FALSE(SameNameIgnoringCase("QUICKCFG.DA", "QUICKCFG.DAT"));
  EXPECT_FALSE(
      SameNameIgnoringCase("QUICKCFG\x0e"
                           "DAT",
                           "QUICKCFG.DAT"));  // '.' less 32 is no letter
  EXPECT_FALSE(
      SameNameIgnoringCase("\xd1"
                           "UICKCFG.DAT",
                           "QUICKCFG.DAT"));  // 'Q' + 128
}

}  // namespace
}  // namespace qbbs

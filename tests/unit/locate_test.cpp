#include "locate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qbbs {
namespace {
namespace fs = std::filesystem;

TEST(QuickbbsDirectory, AppendsTheSeparatorOnlyWhereMissing) {
  EXPECT_EQ(QuickbbsDirectory("/srv/qbbs"), "/srv/qbbs/");
  EXPECT_EQ(QuickbbsDirectory("/srv/qbbs/"), "/srv/qbbs/");
  EXPECT_EQ(QuickbbsDirectory(""), "/");
  EXPECT_EQ(QuickbbsDirectory("bbs"), "bbs/");
}

// Runs each case in a fresh current directory with its own QUICKBBS.
class FindConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qbbs-locate-" + std::to_string(getpid()));
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "bbs");
    old_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    fs::current_path(old_);
    unsetenv("QUICKBBS");
    fs::remove_all(root_);
  }
  void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

  fs::path root_, old_;
};

TEST_F(FindConfigFileTest, PrefersTheCurrentDirectory) {
  Touch(root_ / "work/QUICKCFG.DAT");
  Touch(root_ / "bbs/QUICKCFG.DAT");
  setenv("QUICKBBS", (root_ / "bbs").c_str(), 1);
  EXPECT_EQ(FindConfigFile("QUICKCFG.DAT"), "QUICKCFG.DAT");
}

TEST_F(FindConfigFileTest, LooksInTheQuickbbsDirectoryWithOrWithoutSeparator) {
  Touch(root_ / "bbs/MSGCFG.DAT");
  setenv("QUICKBBS", (root_ / "bbs").c_str(), 1);
  EXPECT_EQ(FindConfigFile("MSGCFG.DAT"), (root_ / "bbs").string() + "/MSGCFG.DAT");
  setenv("QUICKBBS", ((root_ / "bbs").string() + "/").c_str(), 1);
  EXPECT_EQ(FindConfigFile("MSGCFG.DAT"), (root_ / "bbs").string() + "/MSGCFG.DAT");
}

TEST_F(FindConfigFileTest, GivesTheEmptyTextWhenInNeitherPlace) {
  setenv("QUICKBBS", (root_ / "bbs").c_str(), 1);
  EXPECT_EQ(FindConfigFile("EVENTCFG.DAT"), "");
  unsetenv("QUICKBBS");  // then the root directory is tried
  EXPECT_EQ(FindConfigFile("NO-SUCH-QBBS-FILE.DAT"), "");
}

TEST_F(FindConfigFileTest, UnsetOrEmptyQuickbbsMeansTheRootDirectory) {
  // A name relative to the root directory is found there only through "/".
  Touch(root_ / "bbs/ROOTED.DAT");
  const std::string name = fs::relative(root_ / "bbs/ROOTED.DAT", "/").string();
  unsetenv("QUICKBBS");
  EXPECT_EQ(FindConfigFile(name), "/" + name);
  setenv("QUICKBBS", "", 1);
  EXPECT_EQ(FindConfigFile(name), "/" + name);
}

TEST_F(FindConfigFileTest, ADirectoryOrAnUnwritableFileIsNotFound) {
  fs::create_directories(root_ / "work/FILECFG.DAT");
  EXPECT_FALSE(FileExists("FILECFG.DAT"));
  EXPECT_FALSE(FileExists(""));
  Touch(root_ / "work/EVENTCFG.DAT");
  EXPECT_TRUE(FileExists("EVENTCFG.DAT"));
  fs::permissions(root_ / "work/EVENTCFG.DAT", fs::perms::owner_read);
  if (geteuid() == 0) GTEST_SKIP() << "root opens a read-only file for writing; the check needs a normal user";
  EXPECT_FALSE(FileExists("EVENTCFG.DAT"));
}

}  // namespace
}  // namespace qbbs

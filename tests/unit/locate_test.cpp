#include "locate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform.h"
#include "process_environment.h"

namespace qbbs {
namespace {
namespace fs = std::filesystem;
using test::SetVariable;
using test::UnsetVariable;
constexpr auto Shared = platform::ConfigSharing::DenyNone;

const std::string Separator(1, platform::DirectorySeparator);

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
  EXPECT_EQ(FindConfigFile("QUICKCFG.DAT", Shared), "QUICKCFG.DAT");
}

TEST_F(FindConfigFileTest, LooksInTheQuickbbsDirectoryWithOrWithoutSeparator) {
  Touch(root_ / "bbs/MSGCFG.DAT");
  SetVariable("QUICKBBS", (root_ / "bbs").string());
  EXPECT_EQ(FindConfigFile("MSGCFG.DAT", Shared), (root_ / "bbs").string() + Separator + "MSGCFG.DAT");
  SetVariable("QUICKBBS", (root_ / "bbs").string() + "/");
  EXPECT_EQ(FindConfigFile("MSGCFG.DAT", Shared), (root_ / "bbs").string() + "/MSGCFG.DAT");
}

TEST_F(FindConfigFileTest, GivesTheEmptyTextWhenInNeitherPlace) {
  SetVariable("QUICKBBS", (root_ / "bbs").string());
  EXPECT_EQ(FindConfigFile("EVENTCFG.DAT", Shared), "");
  UnsetVariable("QUICKBBS");  // then the root directory is tried
  EXPECT_EQ(FindConfigFile("NO-SUCH-QBBS-FILE.DAT", Shared), "");
}

TEST_F(FindConfigFileTest, UnsetOrEmptyQuickbbsMeansTheRootDirectory) {
  // A name relative to the root directory is found there only through the
  // separator alone ("/", on Windows "\\", the root of the current drive).
  const fs::path file = root_ / "bbs" / "ROOTED.DAT";
  Touch(file);
  const std::string name = fs::relative(file, file.root_path()).string();
  UnsetVariable("QUICKBBS");
  EXPECT_EQ(FindConfigFile(name, Shared), Separator + name);
  SetVariable("QUICKBBS", "");
  EXPECT_EQ(FindConfigFile(name, Shared), Separator + name);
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

}  // namespace
}  // namespace qbbs

// How configuration files open while another program holds them open.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/locate.h"
#include "common/platform.h"
#include "tests/unit/process_environment.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qbbs {
namespace {
namespace fs = std::filesystem;

class ConfigSharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() / ("qbbs-sharing-" + std::to_string(test::ProcessId()) + ".DAT");
    std::ofstream(path_) << "record";
  }
  void TearDown() override { fs::remove(path_); }
  fs::path path_;
};

#ifdef _WIN32
// Another program that has the file open for reading and writing, letting
// others do the same.
struct HeldOpen {
  explicit HeldOpen(const fs::path& path)
      : handle(CreateFileA(path.string().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() { CloseHandle(handle); }
  HANDLE handle;
};

TEST_F(ConfigSharingTest, SharedOpensSucceedAndExclusiveOnesFailWhileHeldOpen) {
  HeldOpen other(path_);
  ASSERT_NE(other.handle, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FileExists(path_.string(), platform::ConfigSharing::DenyNone));
  EXPECT_FALSE(FileExists(path_.string(), platform::ConfigSharing::Exclusive));  // counts as not found
}

TEST_F(ConfigSharingTest, AnExclusiveOpenKeepsOthersOut) {
  const platform::Result<int> fd = platform::OpenConfigFile(path_.string(), platform::ConfigSharing::Exclusive);
  ASSERT_TRUE(fd);
  HeldOpen other(path_);
  EXPECT_EQ(other.handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(platform::CloseFile(*fd));
}
#else
TEST_F(ConfigSharingTest, WithoutSharingModesBothOpenWhileHeldOpen) {
  std::fstream other(path_, std::ios::in | std::ios::out);
  ASSERT_TRUE(other.is_open());
  for (auto sharing : {platform::ConfigSharing::DenyNone, platform::ConfigSharing::Exclusive}) {
    EXPECT_TRUE(FileExists(path_.string(), sharing));
  }
}
#endif

}  // namespace
}  // namespace qbbs

// Members packed by 7-Zip's Deflate64 encoder into ZIP archives, each decoded
// and compared byte for byte with what Info-ZIP's unzip extracts; then the
// same streams damaged.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qbbsconf/archive/methods/inflate64.h"
#include "tests/support/deflate64_samples.h"
#include "tests/unit/process_environment.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class Inflate64ArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    sevenZip_ = test::FindOnPath("7zz").string();
    unzip_ = test::FindOnPath("unzip").string();
    if (sevenZip_.empty()) GTEST_SKIP() << "no 7zz on the PATH";
    if (unzip_.empty()) GTEST_SKIP() << "no unzip on the PATH";
    folder_ = fs::temp_directory_path() / ("qbbs-inflate64-" + std::to_string(test::ProcessId()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const auto files = test::Deflate64SampleFiles();
    members_ = test::PackDeflate64(sevenZip_, folder_, files);
    ASSERT_EQ(members_.size(), files.size()) << "7-Zip failed: see " << (folder_ / "7zz.log");
  }
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  Bytes Extracted(const std::string& name) {
    const std::string command = "cd \"" + folder_.string() + "\" && \"" + unzip_ + "\" -p a.zip " + name + " >out";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return test::ReadWholeFile(folder_ / "out");
  }

  std::string sevenZip_;
  std::string unzip_;
  fs::path folder_;
  std::vector<test::StoredZipMember> members_;
};

TEST_F(Inflate64ArchiveTest, EveryMemberDecodesAsUnzipExtractsIt) {
  for (const test::StoredZipMember& member : members_) {
    SCOPED_TRACE(member.name);
    EXPECT_EQ(member.method, 9u);
    const Bytes expected = Extracted(member.name);
    ASSERT_EQ(expected.size(), member.size);
    const Unpacked unpacked = Inflate64(member.packed, member.size);
    EXPECT_EQ(unpacked.problem, "");
    EXPECT_TRUE(unpacked.bytes == expected);
  }
}

// A member's size one byte short or over, or its packed bytes cut short: a
// problem. A changed bit may still decode, the stream itself holding no
// check (the archive's CRC is that): then to exactly the member's size.
TEST_F(Inflate64ArchiveTest, DamagedStreamsGiveAProblem) {
  std::mt19937 random(1951);
  for (const test::StoredZipMember& member : members_) {
    SCOPED_TRACE(member.name);
    EXPECT_NE(Inflate64(member.packed, member.size - 1).problem, "");
    EXPECT_NE(Inflate64(member.packed, member.size + 1).problem, "");
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, member.packed.size() / 2, member.packed.size() - 1}) {
      SCOPED_TRACE("cut to " + std::to_string(cut));
      const Bytes shorter(member.packed.begin(), member.packed.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_NE(Inflate64(shorter, member.size).problem, "");
    }
    for (int flip = 0; flip < 200; ++flip) {
      Bytes changed = member.packed;
      const std::size_t at = random() % changed.size();
      changed[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      const Unpacked unpacked = Inflate64(changed, member.size);
      EXPECT_EQ(unpacked.bytes.size(), unpacked.Ok() ? member.size : 0) << "bit changed at " << at;
    }
  }
}

}  // namespace
}  // namespace qbbs

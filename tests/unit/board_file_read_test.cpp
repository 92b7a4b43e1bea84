// Reading one board file whole: what it holds, at most the 1 MiB a board
// file may have, in room sized from the file rather than from that limit.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "qbbsconf/document/board_document.h"
#include "qbbsconf/store/board_reading.h"
#include "tests/unit/process_environment.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MiB = 1 << 20;

class ReadBoardFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() / ("qbbs-read-board-file-" + std::to_string(test::ProcessId()) + ".DAT");
  }
  void TearDown() override { fs::remove(path_); }

  // A file of `size` bytes, each unlike its neighbours.
  Bytes Write(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return bytes;
  }

  fs::path path_;
};

// Every size up to the limit is read whole, and a file of a few KB, as real
// boards give, takes room for itself and one byte more, not for the largest
// file allowed: that room was once zero-filled on every read.
TEST_F(ReadBoardFileTest, ReadsTheWholeFileInRoomSizedFromIt) {
  struct Case {
    const char* name;
    std::size_t size;
  };
  for (const Case& c : {Case{"empty", 0}, Case{"one byte", 1}, Case{"a few KB, as the demo board's", 3 * 1024 + 7},
                        Case{"half the limit", MiB / 2}, Case{"exactly the limit", MiB}}) {
    SCOPED_TRACE(c.name);
    const Bytes written = Write(c.size);
    Bytes read;
    std::string problem;
    ASSERT_TRUE(ReadBoardFile(path_.string(), read, problem)) << problem;
    EXPECT_EQ(problem, "");
    EXPECT_EQ(read, written);
    EXPECT_LE(read.capacity(), c.size + 1);
  }
}

TEST_F(ReadBoardFileTest, AFileOneBytePastTheLimitIsRefused) {
  Write(MaxBoardFileSize + 1);
  Bytes read;
  std::string problem;
  EXPECT_FALSE(ReadBoardFile(path_.string(), read, problem));
  EXPECT_EQ(problem, path_.string() + ": larger than 1048576 bytes");
}

#ifdef __linux__
// A file that holds more than the system said when it was opened, as one
// that grows while it is read does, is still read to its end: the files of
// /proc tell a size of 0 and hold more.
TEST(ReadBoardFile, AFileLongerThanItsSizeSaidIsReadToItsEnd) {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const Bytes expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(expected.size(), 1u);
  Bytes read;
  std::string problem;
  ASSERT_TRUE(ReadBoardFile("/proc/self/cmdline", read, problem)) << problem;
  EXPECT_EQ(read, expected);
}
#endif

}  // namespace
}  // namespace qbbs

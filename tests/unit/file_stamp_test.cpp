// A file's stamp, which tells a document that another process rewrote or
// cut short while it was read from one left alone.
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/platform.h"

namespace qbbs {
namespace {

using platform::FileStamp;

TEST(FileStamp, TellsEveryChangeOfTheOpenFileAndNothingElse) {
  struct ChangeCase {
    const char* what;
    void (*change)(int fd);
    bool changed;
  };
  const ChangeCase cases[] = {
      {"left alone", [](int) {}, false},
      {"read",
       [](int fd) {
         char byte = 0;
         ASSERT_EQ(pread(fd, &byte, 1, 0), 1);
       },
       false},
      {"cut short", [](int fd) { ASSERT_EQ(ftruncate(fd, 10), 0); }, true},
      {"grown", [](int fd) { ASSERT_EQ(pwrite(fd, "more", 4, 4096), 4); }, true},
      // The same size, its times set back to what they were: the change
      // time still tells.
      {"rewritten in place with its times put back",
       [](int fd) {
         struct stat before {};
         ASSERT_EQ(fstat(fd, &before), 0);
         ASSERT_EQ(pwrite(fd, "R", 1, 0), 1);
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(futimens(fd, times), 0);
       },
       true},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = ::testing::TempDir() + "file_stamp_XXXXXX";
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    const std::string bytes(4096, 'Q');
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    const platform::Result<FileStamp> before = platform::StampOf(fd);
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->identity.regular);
    EXPECT_EQ(before->size, bytes.size());
    // A change within the same tick of the clock shows in the change time
    // only where the system keeps it finely enough; waiting a little makes
    // every change show.
    usleep(20000);
    c.change(fd);
    const platform::Result<FileStamp> after = platform::StampOf(fd);
    ASSERT_TRUE(after);
    EXPECT_EQ(!(*after == *before), c.changed);
    close(fd);
    unlink(path.c_str());
  }
}

TEST(FileStamp, AnotherFileOfTheSameSizeAndTimesIsAnotherFile) {
  FileStamp one{{1, 2, true, false}, 10, 3, 4, 5, 6};
  FileStamp other = one;
  EXPECT_TRUE(one == other);
  other.identity.file = 3;
  EXPECT_FALSE(one == other);
}

}  // namespace
}  // namespace qbbs

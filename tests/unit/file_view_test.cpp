// A view of a file that another process cuts short, rewrites or leaves
// alone while it is mapped: the reader never dies of it and can tell.
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/platform.h"
#include "tests/support/sanitizers.h"

namespace qbbs {
namespace {

using platform::FileView;

std::size_t Page() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

// A new file of `size` bytes of `fill`, kept open for the test to change
// it as another process would.
class TestFile {
 public:
  TestFile(std::size_t size, char fill) : path_(::testing::TempDir() + "file_view_XXXXXX") {
    fd_ = mkstemp(path_.data());
    EXPECT_GE(fd_, 0);
    const std::string bytes(size, fill);
    EXPECT_EQ(pwrite(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  ~TestFile() {
    close(fd_);
    unlink(path_.c_str());
  }
  TestFile(const TestFile&) = delete;
  TestFile& operator=(const TestFile&) = delete;
  const std::string& Path() const { return path_; }
  int Fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
};

std::optional<FileView> OpenView(const TestFile& file) {
  bool tooLarge = false;
  std::optional<FileView> view = FileView::Open(file.Path(), 1 << 20, tooLarge);
  EXPECT_TRUE(view.has_value());
  EXPECT_FALSE(tooLarge);
  return view;
}

// Every byte of the view read, as the reader does; the number of them that
// differ from `fill` before `end` and from zero after it.
std::size_t Unexpected(const FileView& view, std::size_t end, char fill) {
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < view.Size(); ++i) {
    const char byte = static_cast<const volatile char*>(view.Data())[i];
    wrong += byte != (i < end ? fill : '\0');
  }
  return wrong;
}

TEST(FileView, AFileCutShortWhileMappedReadsAsZeroBytesPastTheCut) {
  enum class Before { Untouched, Read, ReadAndLetGo };
  struct CutCase {
    const char* what;
    Before before;
  };
  const CutCase cases[] = {
      {"no page read before the cut", Before::Untouched},
      {"every page read before the cut", Before::Read},
      {"every page read and let go of before the cut", Before::ReadAndLetGo},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t page = Page();
    TestFile file(4 * page, 'Q');
    std::optional<FileView> opened = OpenView(file);
    ASSERT_TRUE(opened);
    // A view moved elsewhere is caught as well, the first one gone.
    std::optional<FileView> view(std::move(*opened));
    opened.reset();
    if (c.before != Before::Untouched) {
      EXPECT_EQ(Unexpected(*view, view->Size(), 'Q'), 0u);
    }
    if (c.before == Before::ReadAndLetGo) view->Release(view->Data(), view->Data() + view->Size());
    EXPECT_FALSE(view->Changed());
    ASSERT_EQ(ftruncate(file.Fd(), static_cast<off_t>(page)), 0);
    EXPECT_EQ(view->Size(), 4 * page);
    EXPECT_EQ(Unexpected(*view, page, 'Q'), 0u);
    EXPECT_TRUE(view->Changed());
  }
}

TEST(FileView, AFileLeftAloneIsUnchangedOnceReadWhole) {
  TestFile file(3 * Page() + 100, 'L');
  std::optional<FileView> view = OpenView(file);
  ASSERT_TRUE(view);
  EXPECT_EQ(Unexpected(*view, view->Size(), 'L'), 0u);
  view->Release(view->Data(), view->Data() + view->Size());
  EXPECT_EQ(Unexpected(*view, view->Size(), 'L'), 0u);
  // The zero bytes past the file's end.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(view->Data()[view->Size() + i], '\0');
  EXPECT_FALSE(view->Changed());
}

TEST(FileView, AFileChangedInAnyOtherWayIsChanged) {
  struct ChangeCase {
    const char* what;
    void (*change)(int fd, const struct stat& opened);
  };
  const ChangeCase cases[] = {
      {"rewritten in place, the same size, later",
       [](int fd, const struct stat& opened) {
         const std::string other(Page(), 'R');
         ASSERT_EQ(pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
         // A second later than when it was opened, whatever the grain of
         // the file system's clock.
         const timespec times[2] = {{0, UTIME_OMIT}, {opened.st_mtim.tv_sec + 1, opened.st_mtim.tv_nsec}};
         ASSERT_EQ(futimens(fd, times), 0);
       }},
      {"grown by a byte", [](int fd, const struct stat&) { ASSERT_EQ(ftruncate(fd, 2 * Page() + 1), 0); }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestFile file(2 * Page(), 'O');
    struct stat opened {};
    ASSERT_EQ(fstat(file.Fd(), &opened), 0);
    std::optional<FileView> view = OpenView(file);
    ASSERT_TRUE(view);
    EXPECT_EQ(Unexpected(*view, view->Size(), 'O'), 0u);
    c.change(file.Fd(), opened);
    EXPECT_TRUE(view->Changed());
  }
}

// A fault that lies in no view is a real one: with a view alive, touching
// a page past the end of another mapping of a file cut short still ends
// the process with SIGBUS, or reaches the handler that was there before.
void TouchPastTheEndOfACutFile(const TestFile& viewed, const TestFile& cut) {
  bool tooLarge = false;
  std::optional<FileView> view = FileView::Open(viewed.Path(), 1 << 20, tooLarge);
  if (!view) _exit(2);
  const std::size_t page = Page();
  void* mapped = mmap(nullptr, 2 * page, PROT_READ, MAP_PRIVATE, cut.Fd(), 0);
  if (mapped == MAP_FAILED || ftruncate(cut.Fd(), 0) != 0) _exit(2);
  const char byte = static_cast<const volatile char*>(mapped)[page];
  _exit(byte == 0 ? 0 : 1);
}

TEST(FileViewDeathTest, AFaultInNoViewStillEndsTheProcess) {
  TestFile viewed(Page(), 'V');
  TestFile cut(2 * Page(), 'C');
#ifdef QBBS_UNDER_ASAN
  // The address sanitizer's own handler was there before: it reports the
  // fault and aborts.
  EXPECT_EXIT(TouchPastTheEndOfACutFile(viewed, cut), ::testing::KilledBySignal(SIGABRT), "AddressSanitizer: BUS");
#else
  EXPECT_EXIT(TouchPastTheEndOfACutFile(viewed, cut), ::testing::KilledBySignal(SIGBUS), "");
#endif
}

TEST(FileViewDeathTest, AFaultInNoViewReachesTheHandlerThatWasThereBefore) {
  // A process of its own, where the first view is opened after the
  // handler below is set.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestFile viewed(Page(), 'V');
  TestFile cut(2 * Page(), 'C');
  EXPECT_EXIT(
      {
        struct sigaction before {};
        before.sa_handler = [](int) { _exit(3); };
        sigemptyset(&before.sa_mask);
        sigaction(SIGBUS, &before, nullptr);
        TouchPastTheEndOfACutFile(viewed, cut);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace qbbs

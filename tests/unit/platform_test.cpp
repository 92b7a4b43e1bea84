#include "common/platform.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <locale.h>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/frame.h"
#include "common/runtime_error.h"
#include "tests/support/sanitizers.h"

namespace qbbs {
namespace {

// Where the null device cannot be opened, closed standard descriptors are
// still held, so the next file opened never lands on one of them.
TEST(PrepareProcess, HoldsClosedDescriptorsWithoutANullDevice) {
  EXPECT_EXIT(
      {
        close(0);
        close(2);
        platform::PrepareProcess("/no/such/null/device");
        int file = open("/proc/self/exe", O_RDONLY);
        bool held = fcntl(0, F_GETFD) != -1 && fcntl(2, F_GETFD) != -1;
        // The placeholder takes no text: a write to it fails.
        bool refuses = write(2, "x", 1) == -1;
        _exit(file > 2 && held && refuses ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// An allocation that cannot be had ends a report program's run with the
// memory run-time error and its message, not with an uncaught exception.
TEST(Frame, AFailedAllocationEndsWithRuntimeError203) {
#ifdef QBBS_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer ends an impossible allocation itself";
#endif
  EXPECT_EXIT(
      {
        static constexpr FailureTexts texts{};
        Frame frame(texts, platform::ConfigSharing::DenyNone);
        volatile std::size_t huge = std::size_t{1} << 62;
        // A direct call, which no compiler may leave out as it may a new-expression.
        void* volatile never = ::operator new(huge);
        _exit(never != nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(OutOfMemoryError), "^Runtime error 203: out of memory\r\n$");
}

// The user's locale is asked whether terminals show UTF-8 without the
// process's locale ever leaving "C": another thread, which runs in the
// process's locale, never finds a multibyte locale meanwhile.
TEST(TerminalsShowUtf8, AsksTheUserLocaleWithoutSwitchingTheProcessLocale) {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) GTEST_SKIP() << "the system has no C.UTF-8 locale";
  freelocale(utf8);
  EXPECT_EXIT(
      {
        setenv("LC_ALL", "C.UTF-8", 1);
        std::atomic<bool> done{false};
        std::atomic<bool> switched{false};
        std::atomic<bool> watching{false};
        std::thread watcher([&] {
          watching.store(true);
          while (!done.load()) {
            if (MB_CUR_MAX != 1) switched.store(true);
          }
        });
        while (!watching.load()) std::this_thread::yield();
        bool alwaysUtf8 = true;
        for (int i = 0; i < 20000 && !switched.load(); ++i) alwaysUtf8 = platform::TerminalsShowUtf8() && alwaysUtf8;
        done.store(true);
        watcher.join();
        _exit(!alwaysUtf8 ? 2 : switched.load() ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A pipe left non-blocking by the caller fills up; the write waits for the
// reader instead of failing half-way.
TEST(WriteAll, WaitsOnANonBlockingPipeUntilEverythingIsWritten) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
  fcntl(ends[1], F_SETPIPE_SZ, 4096);
  const std::string data(256 * 1024, 'Q');
  std::string received;
  std::thread reader([&] {
    usleep(20000);  // the pipe is full before anything is read
    fcntl(ends[0], F_SETFL, 0);
    char chunk[8192];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) received.append(chunk, got);
  });
  EXPECT_TRUE(platform::WriteAll(ends[1], data));
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(received, data);
}

}  // namespace
}  // namespace qbbs

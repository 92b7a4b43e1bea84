// Writing a report allocates nothing: every program's own report function,
// the one its main calls, writes its banners, report and closing lines into
// streams on files while the global operator new of this test binary counts
// its calls.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "common/platform.h"
#include "common/record_source.h"
#include "common/text_stream.h"
#include "confdump/confdump_report.h"
#include "evntdump/evntdump_report.h"
#include "examples/generator/demo_board.h"
#include "filedump/filedump_report.h"
#include "maildump/maildump_report.h"
#include "tests/support/throwing_order.h"

namespace {

// Allocations counted while `counting` is set.
bool counting = false;
std::size_t allocations = 0;

void* Allocate(std::size_t size) {
  if (counting) ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

// The replaceable forms this binary's code and the standard library reach;
// the array and nothrow forms of the library call these.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace qbbs {
namespace {

using test::RunEnded;
using test::ThrowingOrder;

// The allocations made while `write` runs.
std::size_t AllocationsDuring(const std::function<void()>& write) {
  allocations = 0;
  counting = true;
  write();
  counting = false;
  return allocations;
}

using build::Bytes;

// Every byte 0xFF: every text as long as its field holds, every number at
// its largest or most negative, every code without a name.
Bytes AllBytesSet(std::size_t size) { return Bytes(size, 0xFF); }

struct Board {
  const char* name;
  Bytes config;
  Bytes events;
  Bytes fileAreas;
  Bytes msgAreas;
};

std::vector<Board> Boards() {
  return {
      {"DemoBoard", build::DemoConfigFile(), build::DemoEventFile(), build::DemoFileAreaFile(),
       build::DemoMsgAreaFile()},
      {"EveryByteSet", AllBytesSet(ConfigRecordSize), AllBytesSet(MaxEvents * LayoutSize<EventRecord>()),
       AllBytesSet(MaxFileAreas * LayoutSize<FileAreaRecord>()),
       AllBytesSet(MaxMsgAreas * LayoutSize<MsgAreaRecord>())},
  };
}

// Each program's report function, which its main calls once its files are
// found and open: everything from its first banner line to its last report
// and console line. False when the function reports a read failure.
struct ProgramReport {
  const char* program;
  std::function<bool(TextStream& console, TextStream& screen, TextStream& report, const Board& board)> write;
};

std::vector<ProgramReport> ProgramReports() {
  return {
      {"confdump",
       [](TextStream& console, TextStream&, TextStream& report, const Board& board) {
         MemoryRecords source(board.config);
         const std::optional<ConfigRecord> record = ReadConfigRecord(source);
         if (!record) return false;
         WriteConfdumpReport(console, report, *record);
         return true;
       }},
      {"maildump",
       [](TextStream& console, TextStream& screen, TextStream& report, const Board& board) {
         MemoryRecords source(board.msgAreas);
         return WriteMaildumpReport(console, screen, report, source);
       }},
      {"filedump",
       [](TextStream& console, TextStream&, TextStream& report, const Board& board) {
         MemoryRecords areas(board.fileAreas);
         return WriteFiledumpReport(console, report, areas);
       }},
      {"evntdump",
       [](TextStream& console, TextStream& screen, TextStream& report, const Board& board) {
         MemoryRecords events(board.events);
         return WriteEvntdumpReport(console, screen, report, events);
       }},
  };
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReportAllocations, WritingBannerAndReportAllocatesNothing) {
  for (const Board& board : Boards()) {
    for (const ProgramReport& program : ProgramReports()) {
      SCOPED_TRACE(std::string(program.program) + " on " + board.name);
      // In the test's own working folder, which no other test writes to.
      const std::string stem = std::string("report_allocation_") + program.program;
      const std::filesystem::path consolePath = stem + ".console";
      const std::filesystem::path screenPath = stem + ".screen";
      const std::filesystem::path reportPath = stem + ".report";
      const auto removeAll = [&] {
        std::filesystem::remove(consolePath);
        std::filesystem::remove(screenPath);
        std::filesystem::remove(reportPath);
      };
      removeAll();  // opening does not empty a file
      const platform::Result<platform::OpenedReport> consoleFd = platform::OpenReportFile(consolePath.string());
      const platform::Result<platform::OpenedReport> screenFd = platform::OpenReportFile(screenPath.string());
      const platform::Result<platform::OpenedReport> reportFd = platform::OpenReportFile(reportPath.string());
      ASSERT_TRUE(consoleFd);
      ASSERT_TRUE(screenFd);
      ASSERT_TRUE(reportFd);
      std::size_t counted = 0;
      bool written = false;
      try {
        ThrowingOrder order;
        TextStream console(consoleFd->fd, "the console", true, order);
        TextStream screen(screenFd->fd, "the display", true, order);
        TextStream report(reportFd->fd, "the report", true, order);
        console.ShowBlocksAsUnicode(true);  // the banner's glyphs converted piece by piece
        counted = AllocationsDuring([&] {
          written = program.write(console, screen, report, board);
          report.Close();
          screen.Close();
          console.Close();
        });
      } catch (const RunEnded& ended) {
        counting = false;
        ADD_FAILURE() << "run-time error " << ended.number;
      }
      EXPECT_TRUE(written);
      EXPECT_EQ(counted, 0u);

      // The same function into memory: the files got the whole text.
      TextStream consoleKept;
      TextStream screenKept;
      TextStream reportKept;
      consoleKept.ShowBlocksAsUnicode(true);
      EXPECT_TRUE(program.write(consoleKept, screenKept, reportKept, board));
      EXPECT_EQ(FileBytes(consolePath), consoleKept.Held());
      EXPECT_EQ(FileBytes(screenPath), screenKept.Held());
      EXPECT_EQ(FileBytes(reportPath), reportKept.Held());
      EXPECT_GT(reportKept.Held().size(), 1000u);
      removeAll();
    }
  }
}

}  // namespace
}  // namespace qbbs

// Writing a report allocates nothing: every program's banner and report body
// are written into a stream on a file while the global operator new of this
// test binary counts its calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/banner.h"
#include "board/config_record.h"
#include "confdump/config_sections.h"
#include "examples/generator/demo_board.h"
#include "evntdump/event_table.h"
#include "filedump/file_area_report.h"
#include "maildump/msg_area_report.h"
#include "common/platform.h"
#include "common/record_source.h"
#include "common/text_stream.h"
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
       AllBytesSet(MaxFileAreas * LayoutSize<FileAreaRecord>()), AllBytesSet(MaxMsgAreas * LayoutSize<MsgAreaRecord>())},
  };
}

// What each program writes from its first banner line to its last report
// line, after its configuration files are open: the screen banner on the
// console, the report banner's lines and the report body.
struct ProgramWriter {
  const char* program;
  std::function<void(TextStream& console, TextStream& report, const Board& board)> write;
};

constexpr std::string_view ConfdumpTitle = "CONFDUMP  -  CONFIG 2.75 OUTPUT CREATER";
constexpr std::string_view FiledumpTitle = "FILEDUMP  -  FILES 2.75 OUTPUT CREATER";
constexpr std::string_view TabdumpTitle = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";

// The report banner: the title, copyright and rule lines at a program's own
// indents.
void WriteReportBanner(TextStream& report, std::size_t titleIndent, std::string_view title,
                       std::size_t copyrightIndent, std::size_t ruleIndent) {
  report.Line(TitleLine(titleIndent, title));
  report.Line(CopyrightLine(copyrightIndent));
  report.Line(RuleLine(ruleIndent));
}

std::vector<ProgramWriter> ProgramWriters() {
  return {
      {"confdump",
       [](TextStream& console, TextStream& report, const Board& board) {
         MemoryRecords source(board.config);
         const std::optional<ConfigRecord> record = ReadConfigRecord(source);
         ASSERT_TRUE(record);
         WriteScreenBanner(console, {ConfdumpTitle, 12, 2});
         WriteReportBanner(report, 11, ConfdumpTitle, 10, 9);
         WriteConfigSections(report, *record);
       }},
      {"maildump",
       [](TextStream& console, TextStream& report, const Board& board) {
         MemoryRecords source(board.msgAreas);
         WriteScreenBanner(console, {TabdumpTitle, 14, 3});
         WriteReportBanner(report, 14, TabdumpTitle, 10, 9);
         EXPECT_TRUE(WriteAllAreas(report, source));
       }},
      {"filedump",
       [](TextStream& console, TextStream& report, const Board& board) {
         MemoryRecords source(board.fileAreas);
         WriteScreenBanner(console, {FiledumpTitle, 13, 3});
         WriteReportBanner(report, 13, FiledumpTitle, 10, 9);
         EXPECT_TRUE(WriteAllFileAreas(report, source));
       }},
      {"evntdump",
       [](TextStream& console, TextStream& report, const Board& board) {
         MemoryRecords source(board.events);
         WriteScreenBanner(console, {TabdumpTitle, 14, 3});
         WriteReportBanner(report, 12, TabdumpTitle, 8, 7);
         EXPECT_TRUE(WriteEventTable(report, source));
       }},
  };
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReportAllocations, WritingBannerAndReportAllocatesNothing) {
  for (const Board& board : Boards()) {
    for (const ProgramWriter& writer : ProgramWriters()) {
      SCOPED_TRACE(std::string(writer.program) + " on " + board.name);
      // In the test's own working folder, which no other test writes to.
      const std::filesystem::path consolePath = std::string("report_allocation_") + writer.program + ".console";
      const std::filesystem::path reportPath = std::string("report_allocation_") + writer.program + ".report";
      const auto removeBoth = [&] {
        std::filesystem::remove(consolePath);
        std::filesystem::remove(reportPath);
      };
      removeBoth();  // opening does not empty a file
      const platform::Result<int> consoleFd = platform::OpenReportFile(consolePath.string());
      const platform::Result<int> reportFd = platform::OpenReportFile(reportPath.string());
      ASSERT_TRUE(consoleFd);
      ASSERT_TRUE(reportFd);
      std::size_t counted = 0;
      try {
        ThrowingOrder order;
        TextStream console(*consoleFd, "the console", true, order);
        TextStream report(*reportFd, "the report", true, order);
        console.ShowBlocksAsUnicode(true);  // the banner's glyphs converted piece by piece
        counted = AllocationsDuring([&] {
          writer.write(console, report, board);
          report.Close();
          console.Close();
        });
      } catch (const RunEnded& ended) {
        counting = false;
        ADD_FAILURE() << "run-time error " << ended.number;
      }
      EXPECT_EQ(counted, 0u);

      // The same writers into memory: the file got the whole text.
      TextStream consoleKept;
      TextStream reportKept;
      consoleKept.ShowBlocksAsUnicode(true);
      writer.write(consoleKept, reportKept, board);
      EXPECT_EQ(FileBytes(consolePath), consoleKept.Held());
      EXPECT_EQ(FileBytes(reportPath), reportKept.Held());
      EXPECT_GT(reportKept.Held().size(), 1000u);
      removeBoth();
    }
  }
}

}  // namespace
}  // namespace qbbs

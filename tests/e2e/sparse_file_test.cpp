// A configuration file of 4 GiB, its records at the start and a hole after
// them: the report is that of the small file, and the program reads only
// the records it needs, in a few reads of many records, counted under strace.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/e2e/program_table.h"
#include "tests/e2e/program_test.h"
#include "tests/support/sanitizers.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t FourGiB = 4ULL << 30;

// The system calls that can read a file's contents.
const std::string TracedCalls = "read,pread64,readv,preadv,preadv2,mmap,sendfile,copy_file_range,splice";

struct FileRead {
  std::string call;
  std::string args;  // what follows the file descriptor, up to the result
  long long result;
};

// The traced calls made on the file at `path`; strace -y shows each
// descriptor with the path it is open on, after the descriptor number.
std::vector<FileRead> ReadsOf(const std::string& trace, const std::string& path) {
  std::vector<FileRead> reads;
  const std::regex line(R"(^(\w+)\((.*)\)\s+= (-?\d+))");
  const std::string marker = "<" + path + ">";
  std::istringstream lines(trace);
  for (std::string text; std::getline(lines, text);) {
    std::smatch m;
    if (!std::regex_search(text, m, line)) continue;
    std::string args = m[2];
    std::size_t at = args.find(marker);
    if (at == std::string::npos) continue;
    reads.push_back({m[1], args.substr(at + marker.size()), std::stoll(m[3])});
  }
  return reads;
}

class SparseFileTest : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(SparseFileTest, AFourGibibyteFileReadsOnlyTheRecordsNeeded) {
  const ProgramCase& c = GetParam();
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";

  c.layOutBoard(Work());
  RunResult small = Run(c.program);
  ASSERT_EQ(small.status, 0);
  const std::string smallReport = Report(c.reportName);

  const fs::path records = fs::canonical(Work() / c.recordFile);
  fs::resize_file(records, FourGiB);
  struct stat info {};
  ASSERT_EQ(stat(records.c_str(), &info), 0);
  ASSERT_LT(info.st_blocks * 512LL, 1LL << 20) << "the file system made no hole";

  const fs::path trace = NewFolder("trace") / "calls";
  std::vector<std::string> wrapper = {strace, "-qq",         "-y", "-s", "0", "-e", "trace=" + TracedCalls,
                                      "-o",   trace.string()};
  wrapper.insert(wrapper.begin() + 1, {"-E", NoLeakCheck()});
  RunResult big = Run(c.program, {.wrapper = wrapper});
  EXPECT_EQ(big.status, 0);
  EXPECT_EQ(Report(c.reportName), smallReport);
  EXPECT_EQ(big.output, small.output);
  EXPECT_EQ(fs::file_size(records), FourGiB);

  // The records the program reports are read in whole records, many to a
  // read of at most 64 KiB, one after the other from the start; nothing
  // after the last of them is read.
  constexpr std::size_t MaxRead = 64 * 1024;
  const std::size_t perRead = MaxRead / c.recordSize * c.recordSize;
  const std::size_t total = static_cast<std::size_t>(c.recordsRead) * c.recordSize;
  const std::vector<FileRead> reads = ReadsOf(ReadBytes(trace), records.string());
  ASSERT_EQ(reads.size(), (total + perRead - 1) / perRead) << ReadBytes(trace);
  std::size_t offset = 0;
  for (const FileRead& read : reads) {
    SCOPED_TRACE(offset);
    const std::size_t size = std::min(perRead, total - offset);
    EXPECT_EQ(read.call, "pread64");
    EXPECT_EQ(read.args, ", \"\"..., " + std::to_string(size) + ", " + std::to_string(offset)) << read.args;
    EXPECT_EQ(read.result, static_cast<long long>(size));
    offset += size;
  }
  EXPECT_EQ(offset, total);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, SparseFileTest, ::testing::ValuesIn(ProgramCases()),
                         [](const auto& info) { return info.param.program; });

}  // namespace
}  // namespace qbbs::test

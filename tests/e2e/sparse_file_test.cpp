// A configuration file of 4 GiB, its records at the start and a hole after
// them: the report is that of the small file, and the program reads only
// the records it needs, one read each, counted under strace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

#include "program_table.h"
#include "program_test.h"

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
  std::vector<std::string> wrapper = {strace, "-qq", "-y", "-s", "0", "-e", "trace=" + TracedCalls,
                                      "-o", trace.string()};
  // A sanitizer build's leak check cannot run under a tracer.
  const char* asan = std::getenv("ASAN_OPTIONS");
  wrapper.insert(wrapper.begin() + 1,
                 {"-E", "ASAN_OPTIONS=" + (asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0"});
  RunResult big = Run(c.program, {.wrapper = wrapper});
  EXPECT_EQ(big.status, 0);
  EXPECT_EQ(Report(c.reportName), smallReport);
  EXPECT_EQ(big.output, small.output);
  EXPECT_EQ(fs::file_size(records), FourGiB);

  // Record n is one pread of a whole record at n times the record size.
  const std::vector<FileRead> reads = ReadsOf(ReadBytes(trace), records.string());
  ASSERT_EQ(reads.size(), static_cast<std::size_t>(c.recordsRead)) << ReadBytes(trace);
  for (int n = 0; n < c.recordsRead; ++n) {
    SCOPED_TRACE(n);
    const FileRead& read = reads[static_cast<std::size_t>(n)];
    EXPECT_EQ(read.call, "pread64");
    const std::string size = std::to_string(c.recordSize);
    EXPECT_EQ(read.args, ", \"\"..., " + size + ", " + std::to_string(n * c.recordSize)) << read.args;
    EXPECT_EQ(read.result, static_cast<long long>(c.recordSize));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, SparseFileTest, ::testing::ValuesIn(ProgramCases()),
                         [](const auto& info) { return info.param.program; });

}  // namespace
}  // namespace qbbs::test

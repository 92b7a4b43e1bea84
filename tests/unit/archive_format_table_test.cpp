// Which reader the table of formats chooses for a head that more than one
// format's bid could take: the order of the table decides, and each case
// here fails when two of its entries are swapped. The archives come from
// the real tools; the level 0 LHA header that begins with ARC's mark is
// laid out by hand, as no tool here writes one to order.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "qbbsconf/archive/arc_source.h"
#include "qbbsconf/archive/archive_extent.h"
#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/libarchive_source.h"
#include "qbbsconf/archive/zip_source.h"
#include "tests/support/dos_program.h"
#include "tests/support/external_tool.h"
#ifdef QBBS_LHASA
#include "qbbsconf/archive/lha_source.h"
#endif

namespace qbbs {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::AfterDosProgram;
using test::FindOnPath;
using test::RunTool;
using test::TemporaryFolder;

Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ArchiveEnds EndsOf(const Bytes& bytes) {
  const std::span<const std::uint8_t> all = bytes;
  return {all.first(std::min(HeadSize, all.size())), all.last(std::min(TailBytes, all.size())), all.size()};
}

// A folder holding A.TXT, in which the tools make their archives.
class FormatTable : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = "hello\n";
    folder_.Write("A.TXT", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

  // The archive `name` that `tool` makes with `arguments`; skips the test
  // without the tool.
  Bytes Made(const std::string& tool, const std::vector<std::string>& arguments, const std::string& name) {
    const std::filesystem::path found = FindOnPath(tool);
    if (found.empty()) return {};
    const test::ToolRun run = RunTool(found, arguments, folder_.Path());
    EXPECT_EQ(run.status, 0) << tool << ": " << run.errors;
    return ReadAll(folder_.Path() / name);
  }

  TemporaryFolder folder_;
};

#define MADE_OR_SKIP(bytes, tool) \
  if ((bytes).empty()) GTEST_SKIP() << tool " is not installed"

// A level 0 LHA header of 26 bytes (a name of 4) for an empty member
// stored, its attribute chosen so that its checksum is 8, which ARC reads
// as its method "crunched"; its packed size of 0 ends ARC's name field
// after "-lh0-". Then the end of the archive.
Bytes LhaLevel0LikeArc() {
  Bytes header = {0x1a, 0, '-', 'l', 'h', '0', '-', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 'A', '.', 'T', 'X'};
  header.resize(28);  // the CRC-16 of no bytes, 0
  unsigned sum = 0;
  for (std::size_t i = 2; i < header.size(); ++i) sum += header[i];
  header[19] = static_cast<std::uint8_t>(8 - sum);  // the attribute
  header[1] = 8;
  header.push_back(0);
  return header;
}

TEST(FormatTableOrder, IsPinned) {
  const std::vector<std::string_view> expected = {
#ifdef QBBS_LHASA
      "LHA",
#endif
      "ARJ",
      "ARC",
      "ZIP",
      "libarchive",
      "ARJ after a program",
#ifdef QBBS_LHASA
      "LHA after a program",
#endif
      "ARC after a program",
      "ZIP by its end"};
  EXPECT_EQ(FormatsInBidOrder(), expected);
}

TEST(FormatTableOrder, LhaLevel0HeaderOfArcsMarkIsLha) {
  const Bytes lha = LhaLevel0LikeArc();
  const ArchiveEnds ends = EndsOf(lha);
  ASSERT_TRUE(HasArcSignature(ends.head, ends.tail)) << "the case no longer bids as ARC as well";
#ifdef QBBS_LHASA
  ASSERT_TRUE(HasLhaSignature(ends.head));
  EXPECT_EQ(ReaderOf(ends), "LHA");
#else
  EXPECT_EQ(ReaderOf(ends), "ARC");
#endif
}

TEST(FormatTableOrder, NoFormatTakesText) {
  const std::string text = "no archive at all\n";
  const Bytes bytes(text.begin(), text.end());
  EXPECT_EQ(ReaderOf(EndsOf(bytes)), "");
}

TEST_F(FormatTable, ArcIsArc) {
  const Bytes arc = Made("arc", {"a", "X.ARC", "A.TXT"}, "X.ARC");
  MADE_OR_SKIP(arc, "arc");
  EXPECT_EQ(ReaderOf(EndsOf(arc)), "ARC");
}

TEST_F(FormatTable, ArjIsArj) {
  const Bytes arj = Made("arj", {"a", "X.ARJ", "A.TXT"}, "X.ARJ");
  MADE_OR_SKIP(arj, "arj");
  EXPECT_EQ(ReaderOf(EndsOf(arj)), "ARJ");
}

#ifdef QBBS_LHASA
TEST_F(FormatTable, LhaIsLha) {
  const Bytes lha = Made("jlha", {"a", "X.LZH", "A.TXT"}, "X.LZH");
  MADE_OR_SKIP(lha, "jlha");
  EXPECT_EQ(ReaderOf(EndsOf(lha)), "LHA");
}
#endif

// libarchive reads ZIP as well: ZIP's bid at the start comes first.
TEST_F(FormatTable, ZipIsZipThoughLibarchiveBids) {
  const Bytes zip = Made("zip", {"-q", "X.ZIP", "A.TXT"}, "X.ZIP");
  MADE_OR_SKIP(zip, "zip");
  ASSERT_TRUE(OpensWithLibarchive(zip));
  EXPECT_EQ(ReaderOf(EndsOf(zip)), "ZIP");
}

// A self-extracting program's code before the ZIP: known by its end record.
TEST_F(FormatTable, ZipAfterAProgramIsZipByItsEnd) {
  Bytes zip = Made("zip", {"-q", "X.ZIP", "A.TXT"}, "X.ZIP");
  MADE_OR_SKIP(zip, "zip");
  Bytes stub = {'M', 'Z'};
  stub.resize(512, 0);
  zip.insert(zip.begin(), stub.begin(), stub.end());
  EXPECT_EQ(ReaderOf(EndsOf(zip)), "ZIP by its end");
}

// arj's own self-extractor, whose program on Unix is an ELF one.
TEST_F(FormatTable, ArjAfterItsProgramIsArjAfterAProgram) {
  const Bytes arj = Made("arj", {"a", "-je", "SFX", "A.TXT"}, "SFX");
  MADE_OR_SKIP(arj, "arj");
  EXPECT_EQ(ReaderOf(EndsOf(arj)), "ARJ after a program");
}

TEST_F(FormatTable, ArcAfterADosProgramIsArcAfterAProgram) {
  const Bytes arc = Made("arc", {"a", "X.ARC", "A.TXT"}, "X.ARC");
  MADE_OR_SKIP(arc, "arc");
  EXPECT_EQ(ReaderOf(EndsOf(AfterDosProgram(arc))), "ARC after a program");
}

#ifdef QBBS_LHASA
TEST_F(FormatTable, LhaAfterADosProgramIsLhaAfterAProgram) {
  const Bytes lha = Made("jlha", {"a1", "X.LZH", "A.TXT"}, "X.LZH");
  MADE_OR_SKIP(lha, "jlha");
  EXPECT_EQ(ReaderOf(EndsOf(AfterDosProgram(lha))), "LHA after a program");
}
#endif

// A DOS program that carries no archive is none.
TEST(FormatTableOrder, ADosProgramAloneIsNoArchive) {
  Bytes program(4096, 0x90);
  program[0] = 'M';
  program[1] = 'Z';
  program[4] = 8;
  EXPECT_EQ(ReaderOf(EndsOf(program)), "");
}

// A tar whose last member is a ZIP ends as the ZIP does where the ZIP
// fills its last block: the tar's signature at the start comes first.
TEST_F(FormatTable, TarEndingInAZipIsTar) {
  const Bytes zip = Made("zip", {"-q", "X.ZIP", "A.TXT"}, "X.ZIP");
  MADE_OR_SKIP(zip, "zip");
  // A comment that brings the ZIP to a whole block of 512 bytes: zip
  // keeps the line's end as well.
  const std::string comment(512 - (zip.size() + 2) % 512, 'c');
  std::ofstream(folder_.Path() / "COMMENT") << comment;
  ASSERT_EQ(RunTool(FindOnPath("sh"), {"-c", "zip -q -z X.ZIP < COMMENT"}, folder_.Path()).status, 0);
  ASSERT_EQ(ReadAll(folder_.Path() / "X.ZIP").size() % 512, 0u);
  const Bytes tar = Made("tar", {"-b", "1", "-cf", "X.TAR", "X.ZIP"}, "X.TAR");
  MADE_OR_SKIP(tar, "tar");
  ASSERT_TRUE(EndsAsZip(EndsOf(tar))) << "the case no longer ends as a ZIP";
  EXPECT_EQ(ReaderOf(EndsOf(tar)), "libarchive");
}

TEST_F(FormatTable, GzipIsLibarchives) {
  const Bytes gzip = Made("gzip", {"-k", "A.TXT"}, "A.TXT.gz");
  MADE_OR_SKIP(gzip, "gzip");
  EXPECT_EQ(ReaderOf(EndsOf(gzip)), "libarchive");
}

}  // namespace
}  // namespace qbbs

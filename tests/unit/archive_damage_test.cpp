// Archives made by the real archivers, each bit of them flipped in turn:
// the board that qbbsconf takes from a damaged archive is the true one, or
// none and a message that names the archive. Where a format keeps no check
// of some bytes (a plain tar's data, anything in cpio), a flip there cannot
// be told from a board that was written so, and is only counted: a zip
// checks each member's data by its CRC-32 but keeps its headers' attributes
// unchecked (its names are kept twice, and must agree).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/archived_board.h"
#include "tests/support/damage_harness.h"
#include "tests/support/external_tool.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Which of the archive's bytes a check covers.
enum class Checked {
  Everything,      // a flip anywhere must be caught or change nothing
  AllButFileData,  // a board file's bytes are kept as they are, unchecked
  OnlyMemberData,  // each member's packed bytes, not the headers around them
  Nothing,         // names, sizes and data alike
};

struct DamageCase {
  const char* name;
  const char* tool;
  std::vector<std::string> arguments;  // run in a folder holding BBS/; they make `archive`
  const char* archive;
  Checked checked;
  const char* helper = nullptr;  // a further program the tool runs (its compressor), when there is one
};

const std::vector<DamageCase>& DamageCases() {
  static const std::vector<DamageCase> cases = {
      {"Tar", "tar", {"--format=gnu", "-cf", "out.tar", "BBS"}, "out.tar", Checked::AllButFileData},
      {"TarGzip", "tar", {"--format=gnu", "-czf", "out.tgz", "BBS"}, "out.tgz", Checked::Everything, "gzip"},
      {"TarBzip2", "tar", {"--format=gnu", "-cjf", "out.tbz", "BBS"}, "out.tbz", Checked::Everything, "bzip2"},
      {"TarXz", "tar", {"--format=gnu", "-cJf", "out.txz", "BBS"}, "out.txz", Checked::Everything, "xz"},
      {"Cpio", "sh", {"-c", "find BBS | cpio --quiet -o -H newc >out.cpio"}, "out.cpio", Checked::Nothing, "cpio"},
      {"Zip", "zip", {"-q", "-X", "-r", "out.zip", "BBS"}, "out.zip", Checked::OnlyMemberData},
      {"SevenZip", "7zz", {"a", "-bd", "out.7z", "BBS"}, "out.7z", Checked::Everything},
#ifdef QBBS_LHASA
      {"Lzh", "jlha", {"aq", "out.lzh", "BBS"}, "out.lzh", Checked::Everything},
      {"LzhLevel0Lh0", "jlha", {"a0zq", "out.lzh", "BBS"}, "out.lzh", Checked::Everything},
      {"LzhLevel0Lh5", "jlha", {"a0o5q", "out.lzh", "BBS"}, "out.lzh", Checked::Everything},
      {"LzhLevel1Lh6", "jlha", {"a1o6q", "out.lzh", "BBS"}, "out.lzh", Checked::Everything},
      {"LzhLevel2Lh7", "jlha", {"a2o7q", "out.lzh", "BBS"}, "out.lzh", Checked::Everything},
#endif
  };
  return cases;
}

// Every bit of the first and last `edge` bytes (where formats keep their
// headers and directories), and `spread` bits spread over the rest.
std::vector<std::size_t> BitsToFlip(std::size_t size, std::size_t edge = 128, std::size_t spread = 480) {
  std::vector<std::size_t> bits;
  const std::size_t head = std::min(size, edge), tail = std::min(size - head, edge);
  for (std::size_t bit = 0; bit < head * 8; ++bit) bits.push_back(bit);
  for (std::size_t bit = (size - tail) * 8; bit < size * 8; ++bit) bits.push_back(bit);
  const std::size_t middle = size - head - tail;
  for (std::size_t i = 0; middle > 0 && i < spread; ++i) {
    const std::size_t byte = head + (middle * i) / spread;
    bits.push_back(byte * 8 + i % 8);
  }
  std::sort(bits.begin(), bits.end());
  bits.erase(std::unique(bits.begin(), bits.end()), bits.end());
  return bits;
}

// The packed bytes of each member of a zip, found by its local headers.
std::vector<test::ByteRange> ZipMemberData(const Bytes& zip) {
  std::vector<test::ByteRange> ranges;
  for (std::size_t at = 0; at + 30 <= zip.size() && test::LittleEndianAt(zip, at, 4) == 0x04034b50;) {
    const std::size_t start = at + 30 + test::LittleEndianAt(zip, at + 26, 2) + test::LittleEndianAt(zip, at + 28, 2);
    const std::size_t end = start + test::LittleEndianAt(zip, at + 18, 4);
    ranges.emplace_back(start, end);
    at = end;
  }
  return ranges;
}

// The bytes of `archive` that the case's format keeps no check of.
std::vector<test::ByteRange> UncheckedBytes(Checked checked, const Bytes& archive) {
  switch (checked) {
    case Checked::Everything:
      return {};
    case Checked::AllButFileData: {
      const auto stored = test::StoredBoardFiles(archive);
      EXPECT_EQ(stored.size(), build::DemoBoardFiles().size());
      return stored;
    }
    case Checked::OnlyMemberData: {
      const auto data = ZipMemberData(archive);
      EXPECT_EQ(data.size(), build::DemoBoardFiles().size() + 2) << "the folder, the notes and the board";
      return test::OutsideOf(data, archive.size());
    }
    case Checked::Nothing:
      break;
  }
  return {{0, archive.size()}};
}

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class ArchiveDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ArchiveDamage, AFlippedBitGivesTheTrueBoardOrOneMessageNamingTheArchive) {
  const DamageCase& c = GetParam();
  const fs::path tool = test::FindOnPath(c.tool);
  if (tool.empty()) GTEST_SKIP() << "no " << c.tool << " on the PATH";
  if (c.helper && test::FindOnPath(c.helper).empty()) GTEST_SKIP() << "no " << c.helper << " on the PATH";
  const test::TemporaryFolder folder;
  test::WriteBoardFolder(folder.Path(), "this archive's notes\n");
  const test::ToolRun made = test::RunTool(tool, c.arguments, folder.Path());
  ASSERT_EQ(made.status, 0) << made.errors;
  const Bytes whole = ReadAll(folder.Path() / c.archive);
  ASSERT_FALSE(whole.empty());

  const test::DamageCounts counts = test::SweepDamage(
      {c.name, whole, test::BitFlips(BitsToFlip(whole.size())),
       test::ReadAsAFile(folder.Path() / ("damaged-" + std::string(c.archive))), UncheckedBytes(c.checked, whole)});
  EXPECT_EQ(counts.otherChecked, 0u);
  EXPECT_EQ(counts.silent, 0u);
  EXPECT_GT(counts.named, 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, ArchiveDamage, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A ZIP downloaded by XMODEM ends in the 0x1A bytes that filled its last
// block of 128 bytes (of 1024 for XMODEM-1K, zero bytes for some other
// transfers): unzip reads it, and so does qbbsconf.
TEST(PaddedZip, AZipFilledToItsLastTransferBlockIsRead) {
  for (const char* tool : {"zip", "unzip"}) {
    if (test::FindOnPath(tool).empty()) GTEST_SKIP() << "no " << tool << " on the PATH";
  }
  const test::TemporaryFolder folder;
  fs::create_directories(folder.Path() / "BBS");
  for (const build::BoardFile& file : build::DemoBoardFiles()) folder.Write("BBS/" + file.name, file.bytes);
  ASSERT_EQ(test::RunTool(test::FindOnPath("zip"), {"-q", "-r", "out.zip", "BBS"}, folder.Path()).status, 0);
  const Bytes whole = ReadAll(folder.Path() / "out.zip");
  const struct {
    std::size_t block;
    std::uint8_t fill;
  } cases[] = {{128, 0x1a}, {1024, 0x1a}, {1024, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.block) + " " + std::to_string(c.fill));
    Bytes padded = whole;
    padded.resize((whole.size() / c.block + 1) * c.block, c.fill);
    WriteAll(folder.Path() / "padded.zip", padded);
    EXPECT_EQ(test::RunTool(test::FindOnPath("unzip"), {"-tq", "padded.zip"}, folder.Path()).status, 0);
    const FoundBoard found = ReadArchivedBoard({(folder.Path() / "padded.zip").string(), std::nullopt});
    EXPECT_TRUE(found.problems.empty()) << found.problems[0];
    EXPECT_EQ(found.board, test::DemoBoard());
  }
}

// libarchive warns of a name it cannot give in the reader's character set:
// that is no damage, and a folder named outside ASCII gives its board.
TEST(ArchiveNames, AFolderNamedOutsideAsciiIsNoDamage) {
  struct NamesCase {
    const char* tool;
    std::vector<std::string> arguments;
    const char* archive;
  };
  const NamesCase cases[] = {
      {"tar", {"--format=pax", "-czf", "out.tgz", "B\xc3\xbcr\xc3\xb6"}, "out.tgz"},
      {"7zz", {"a", "-bd", "out.7z", "B\xc3\xbcr\xc3\xb6"}, "out.7z"},
      {"zip", {"-q", "-r", "out.zip", "B\xc3\xbcr\xc3\xb6"}, "out.zip"},
  };
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.archive);
    const fs::path tool = test::FindOnPath(c.tool);
    if (tool.empty()) continue;
    const test::TemporaryFolder folder;
    fs::create_directories(folder.Path() / "B\xc3\xbcr\xc3\xb6");
    for (const build::BoardFile& file : build::DemoBoardFiles()) {
      folder.Write("B\xc3\xbcr\xc3\xb6/" + file.name, file.bytes);
    }
    const test::ToolRun made = test::RunTool(tool, c.arguments, folder.Path());
    ASSERT_EQ(made.status, 0) << made.errors;
    const FoundBoard found = ReadArchivedBoard({(folder.Path() / c.archive).string(), "B\xc3\xbcr\xc3\xb6"});
    EXPECT_TRUE(found.problems.empty()) << found.problems[0];
    EXPECT_EQ(found.board, test::DemoBoard());
  }
}

}  // namespace
}  // namespace qbbs

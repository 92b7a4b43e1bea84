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
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/archived_board.h"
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

Board DemoBoard() {
  return {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(), build::DemoEventFile()};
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

// The ranges of `archive` that hold a board file's bytes as they are.
std::vector<std::pair<std::size_t, std::size_t>> StoredFileBytes(const Bytes& archive) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const build::BoardFile& file : build::DemoBoardFiles()) {
    const auto at = std::search(archive.begin(), archive.end(), file.bytes.begin(), file.bytes.end());
    if (at == archive.end()) continue;
    const auto start = static_cast<std::size_t>(at - archive.begin());
    ranges.emplace_back(start, start + file.bytes.size());
  }
  return ranges;
}

std::size_t LittleEndian(const Bytes& bytes, std::size_t at, int size) {
  std::size_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// The packed bytes of each member of a zip, found by its local headers.
std::vector<std::pair<std::size_t, std::size_t>> ZipMemberData(const Bytes& zip) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::size_t at = 0; at + 30 <= zip.size() && LittleEndian(zip, at, 4) == 0x04034b50;) {
    const std::size_t start = at + 30 + LittleEndian(zip, at + 26, 2) + LittleEndian(zip, at + 28, 2);
    const std::size_t end = start + LittleEndian(zip, at + 18, 4);
    ranges.emplace_back(start, end);
    at = end;
  }
  return ranges;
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
  fs::create_directories(folder.Path() / "BBS");
  for (const build::BoardFile& file : build::DemoBoardFiles()) folder.Write("BBS/" + file.name, file.bytes);
  const std::string note = "this archive's notes\n";
  folder.Write("BBS/README.TXT", Bytes(note.begin(), note.end()));
  const test::ToolRun made = test::RunTool(tool, c.arguments, folder.Path());
  ASSERT_EQ(made.status, 0) << made.errors;
  const Bytes whole = ReadAll(folder.Path() / c.archive);
  ASSERT_FALSE(whole.empty());

  const std::string path = (folder.Path() / ("damaged-" + std::string(c.archive))).string();
  WriteAll(path, whole);
  const FoundBoard intact = ReadArchivedBoard({path, std::nullopt});
  ASSERT_TRUE(intact.problems.empty()) << intact.problems[0];
  ASSERT_EQ(intact.board, DemoBoard());

  const auto stored = StoredFileBytes(whole);
  if (c.checked == Checked::AllButFileData) {
    ASSERT_EQ(stored.size(), build::DemoBoardFiles().size());
  }
  const auto memberData = ZipMemberData(whole);
  if (c.checked == Checked::OnlyMemberData) {
    ASSERT_EQ(memberData.size(), build::DemoBoardFiles().size() + 2) << "the folder, the notes and the board";
  }
  auto within = [](const auto& ranges, std::size_t byte) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const auto& range) { return byte >= range.first && byte < range.second; });
  };
  std::size_t tried = 0, caught = 0, unchanged = 0, wrong = 0, wrongUnchecked = 0;
  for (const std::size_t bit : BitsToFlip(whole.size())) {
    Bytes damaged = whole;
    damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    WriteAll(path, damaged);
    const FoundBoard found = ReadArchivedBoard({path, std::nullopt});
    ++tried;
    if (!found.problems.empty()) {
      ++caught;
      EXPECT_TRUE(found.problems[0].starts_with(path + ":")) << "bit " << bit << ": " << found.problems[0];
      continue;
    }
    if (found.board == DemoBoard()) {
      ++unchanged;
      continue;
    }
    const bool unchecked = c.checked == Checked::Nothing ||
                           (c.checked == Checked::AllButFileData && within(stored, bit / 8)) ||
                           (c.checked == Checked::OnlyMemberData && !within(memberData, bit / 8));
    if (unchecked) {
      ++wrongUnchecked;
    } else {
      ++wrong;
      ADD_FAILURE() << c.name << ": bit " << bit << " (byte " << bit / 8 << " of " << whole.size()
                    << ") gives another board and no message";
    }
  }
  std::cout << c.name << ": " << whole.size() << " bytes, " << tried << " flips: " << caught << " caught, " << unchanged
            << " the true board, " << wrong << " another board, " << wrongUnchecked
            << " another board where the format keeps no check\n";
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(caught, 0u);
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
    EXPECT_EQ(found.board, DemoBoard());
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
    EXPECT_EQ(found.board, DemoBoard());
  }
}

}  // namespace
}  // namespace qbbs

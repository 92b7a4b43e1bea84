// Boards in ZIP archives of PKZIP 1's methods and of Deflate64, read by the
// archive reader: qbbsconf's own reader of ZIP decodes each member by its
// method's decoder. Then damaged: a flipped bit in a member's bytes or in a
// name is a failure, never another board.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/archive_reader.h"
#include "qbbsconf/archive/archived_board.h"
#include "tests/support/damage_harness.h"
#include "tests/support/deflate64_samples.h"
#include "tests/support/external_tool.h"
#include "tests/support/own_zip_samples.h"
#include "tests/support/zip_writer.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using test::DemoBoard;

std::vector<std::string> ReasonsOf(const ArchiveContents& contents) {
  std::vector<std::string> reasons;
  for (const MemberProblem& problem : contents.problems) {
    reasons.push_back(InsideText(problem.inside) + ": " + problem.reason);
  }
  return reasons;
}

// A board archive packed by one of the tests' encoders, with or without
// data descriptors (flag bit 3: the sums follow each member's bytes).
Bytes EraArchive(const test::Packing& packing, bool descriptors = false) {
  std::vector<test::ZipMember> members;
  for (const auto& [name, bytes] : test::EraBoardFiles("BBS")) {
    members.push_back(test::Packed(packing, name, bytes));
    if (descriptors) members.back().flags |= 8;
  }
  return test::WriteZip(members);
}

// Where each member's packed bytes lie, by the local headers.
std::vector<std::pair<std::size_t, std::size_t>> PackedRanges(const Bytes& zip) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  const auto little = [&](std::size_t at, int size) {
    std::size_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | zip[at + static_cast<std::size_t>(i)];
    return value;
  };
  for (std::size_t at = 0; at + 30 <= zip.size() && little(at, 4) == 0x04034b50;) {
    const std::size_t start = at + 30 + little(at + 26, 2) + little(at + 28, 2);
    ranges.emplace_back(start, start + little(at + 18, 4));
    at = ranges.back().second;
  }
  return ranges;
}

class EraZip : public ::testing::TestWithParam<test::Packing> {};

TEST_P(EraZip, TheBoardComesOutOfTheArchiveFromMemoryAndFromAFileWithOrWithoutDataDescriptors) {
  const fs::path unzip = test::FindOnPath("unzip");
  for (const bool descriptors : {false, true}) {
    SCOPED_TRACE(descriptors ? "data descriptors" : "sums in the local headers");
    const Bytes zip = EraArchive(GetParam(), descriptors);
    const test::TemporaryFolder folder;
    const fs::path path = folder.Write("ERA.ZIP", zip);
    if (!unzip.empty()) {
      const test::ToolRun run = test::RunTool(unzip, {"-t", "-q", "ERA.ZIP"}, folder.Path());
      ASSERT_EQ(run.status, 0) << "unzip -t finds the archive unsound:\n" << run.errors;
    }
    const ArchiveContents contents = ReadArchiveBytes(zip);
    ASSERT_EQ(contents.failure, "");
    EXPECT_TRUE(contents.problems.empty()) << ReasonsOf(contents)[0];
    ASSERT_EQ(contents.boards.size(), 1u);
    EXPECT_EQ(contents.boards[0].board, DemoBoard());
    const FoundBoard found = ReadArchivedBoard({path.string(), std::nullopt});
    EXPECT_TRUE(found.problems.empty()) << found.problems[0];
    EXPECT_EQ(found.board, DemoBoard());
  }
}

// Bits spread over each member's packed bytes, 40 of each.
std::vector<std::size_t> PackedBitsSpread(const Bytes& zip) {
  std::vector<std::size_t> bits;
  for (const auto& [start, end] : PackedRanges(zip)) {
    const std::size_t count = (end - start) * 8;
    for (std::size_t n = 0; count > 0 && n < 40; ++n) bits.push_back(start * 8 + count * n / 40);
  }
  return bits;
}

// Each member's packed bytes, a spread of their bits flipped one at a time.
TEST_P(EraZip, AFlippedBitInAMembersBytesIsAFailureOrTheTrueBoard) {
  const Bytes zip = EraArchive(GetParam());
  const test::TemporaryFolder folder;
  const test::DamageCounts counts =
      test::SweepDamage({std::string(GetParam().name) + " board",
                         zip,
                         test::BitFlips(PackedBitsSpread(zip)),
                         test::ReadAsAFile(folder.Path() / "DAMAGED.ZIP", " cannot be read: BBS/"),
                         {}});
  EXPECT_EQ(counts.otherChecked, 0u);
  EXPECT_EQ(counts.silent, 0u);
}

INSTANTIATE_TEST_SUITE_P(Packings, EraZip, ::testing::ValuesIn(test::kOwnPackings),
                         [](const auto& info) { return std::string(info.param.name); });

// Deflate64 as 7-Zip writes it, beside deflated members: the board whole,
// and each bit flipped in a spread over the archive a failure or the true
// board.
TEST(EraZipDeflate64, ABoardPackedBy7ZipIsReadAndAFlippedBitIsCaught) {
  const fs::path sevenZip = test::FindOnPath("7zz");
  if (sevenZip.empty()) GTEST_SKIP() << "no 7zz on the PATH";
  const test::TemporaryFolder folder;
  fs::create_directories(folder.Path() / "BBS");
  for (const auto& [name, bytes] : test::EraBoardFiles("BBS")) folder.Write(name, bytes);
  const test::ToolRun packed =
      test::RunTool(sevenZip, {"a", "-bd", "-tzip", "-mm=Deflate64", "a.zip", "BBS"}, folder.Path());
  ASSERT_EQ(packed.status, 0) << packed.errors;
  const std::string path = (folder.Path() / "a.zip").string();
  const FoundBoard intact = ReadArchivedBoard({path, std::nullopt});
  ASSERT_TRUE(intact.problems.empty()) << intact.problems[0];
  ASSERT_EQ(intact.board, DemoBoard());

  const Bytes zip = test::ReadWholeFile(path);
  const test::DamageCounts counts = test::SweepDamage({"Deflate64 board",
                                                       zip,
                                                       test::BitFlips(PackedBitsSpread(zip)),
                                                       test::ReadAsAFile(folder.Path() / "damaged.zip"),
                                                       {}});
  EXPECT_EQ(counts.otherChecked, 0u);
  EXPECT_EQ(counts.silent, 0u);
  EXPECT_GT(counts.named, counts.tried / 2);
}

// Info-ZIP's zip, each bit of each board file's name flipped in its local
// header and in the central directory: the two names differ, a failure of
// the archive whichever name a reader would take.
TEST(EraZipNames, ABoardFileNamedOtherwiseInItsLocalHeaderThanInTheDirectoryIsAFailure) {
  const fs::path zipTool = test::FindOnPath("zip");
  if (zipTool.empty()) GTEST_SKIP() << "no zip on the PATH";
  const test::TemporaryFolder folder;
  fs::create_directories(folder.Path() / "BBS");
  for (const build::BoardFile& file : build::DemoBoardFiles()) folder.Write("BBS/" + file.name, file.bytes);
  const test::ToolRun made = test::RunTool(zipTool, {"-q", "-X", "-r", "out.zip", "BBS"}, folder.Path());
  ASSERT_EQ(made.status, 0) << made.errors;
  const Bytes zip = test::ReadWholeFile(folder.Path() / "out.zip");
  std::vector<std::size_t> bits;
  for (const build::BoardFile& file : build::DemoBoardFiles()) {
    const std::string name = "BBS/" + file.name;
    std::size_t places = 0;
    for (auto at = std::search(zip.begin(), zip.end(), name.begin(), name.end()); at != zip.end();
         at = std::search(at + 1, zip.end(), name.begin(), name.end())) {
      ++places;
      const auto first = static_cast<std::size_t>(at - zip.begin());
      for (std::size_t bit = 0; bit < name.size() * 8; ++bit) bits.push_back(first * 8 + bit);
    }
    EXPECT_EQ(places, 2u) << name << ": in its local header and in the directory";
  }
  const test::DamageCounts counts =
      test::SweepDamage({"names of board files",
                         zip,
                         test::BitFlips(bits),
                         test::ReadAsAFile(folder.Path() / "damaged.zip", " cannot be read: "),
                         {}});
  EXPECT_EQ(counts.named, counts.tried) << "a flip of a name gave the true board";
}

// A board file of a method no one here reads leaves its board out and is
// named; any other member of such a method is passed over.
TEST(EraZipMethods, ReduceAndOtherMethodsNotReadAreNamed) {
  std::vector<test::ZipMember> members;
  for (const auto& [name, bytes] : test::EraBoardFiles("BBS"))
    members.push_back(test::Packed(test::kOwnPackings[0], name, bytes));
  for (test::ZipMember& member : members) {
    if (member.name == "BBS/MSGCFG.DAT") member.method = 3;
  }
  members.push_back({"BBS/OLD.TXT", {'x'}, 4, 0, {1, 2, 3}});
  members.push_back({"TWO/QUICKCFG.DAT", build::DemoConfigFile(), 97, 0, {1, 2, 3}});
  members.push_back({"TWO/MSGCFG.DAT", build::DemoMsgAreaFile(), 0, 0, build::DemoMsgAreaFile()});
  // Shrunk members declaring more than the decoders here unpack: a board
  // file named, any other passed over.
  test::ZipMember huge = test::Packed(test::kOwnPackings[0], "BIG/EVENTCFG.DAT", build::DemoEventFile());
  huge.flags |= 8;  // sizes in the directory and a data descriptor alone
  members.push_back(huge);
  huge.name = "BIG/DATA.BIN";
  members.push_back(huge);
  Bytes zip = test::WriteZip(members);
  // The central directory's entries of the two declare 32 MiB and a byte.
  for (const std::string name : {"BIG/EVENTCFG.DAT", "BIG/DATA.BIN"}) {
    const auto at =
        static_cast<std::size_t>(std::find_end(zip.begin(), zip.end(), name.begin(), name.end()) - zip.begin()) - 46 +
        24;
    const std::uint32_t declared = (32u << 20) + 1;
    for (std::size_t i = 0; i < 4; ++i) zip[at + i] = static_cast<std::uint8_t>(declared >> (8 * i));
  }
  const ArchiveContents contents = ReadArchiveBytes(zip);
  ASSERT_EQ(contents.failure, "");
  EXPECT_TRUE(contents.boards.empty());
  EXPECT_EQ(ReasonsOf(contents),
            (std::vector<std::string>{"BBS/MSGCFG.DAT: compressed with reduce (method 3), not read",
                                      "TWO/QUICKCFG.DAT: compressed with method 97, not read",
                                      "BIG/EVENTCFG.DAT: compressed with shrink (method 1) and larger than 32 MiB, the "
                                      "most qbbsconf unpacks of such a member, not read"}));
}

// A stored, a deflated and a shrunk member in one archive, each read by
// whichever reader takes its method.
TEST(EraZipMethods, AMixedArchiveGivesItsBoard) {
  const fs::path zipTool = test::FindOnPath("zip");
  if (zipTool.empty()) GTEST_SKIP() << "no zip on the PATH";
  const test::TemporaryFolder folder;
  fs::create_directories(folder.Path() / "BBS");
  const auto files = build::DemoBoardFiles();
  for (const build::BoardFile& file : files) folder.Write("BBS/" + file.name, file.bytes);
  const test::ToolRun made =
      test::RunTool(zipTool, {"-q", "-X", "out.zip", "BBS/" + files[0].name, "BBS/" + files[1].name}, folder.Path());
  ASSERT_EQ(made.status, 0) << made.errors;
  // Two members as Info-ZIP deflated them, two shrunk, in one archive.
  const Bytes deflated = test::ReadWholeFile(folder.Path() / "out.zip");
  const auto ranges = PackedRanges(deflated);
  ASSERT_EQ(ranges.size(), 2u);
  std::vector<test::ZipMember> all;
  for (std::size_t i = 0; i < 2; ++i) {
    const Bytes packed(deflated.begin() + static_cast<std::ptrdiff_t>(ranges[i].first),
                       deflated.begin() + static_cast<std::ptrdiff_t>(ranges[i].second));
    const std::size_t local = ranges[i].first - 30 - ("BBS/" + files[i].name).size();  // no extra field with -X
    const std::uint16_t method = deflated[local + 8];
    all.push_back({"BBS/" + files[i].name, files[i].bytes, method, 0, packed});
  }
  EXPECT_EQ(all[0].method + all[1].method, 8 + 8) << "Info-ZIP deflates the board files";
  for (std::size_t i = 2; i < files.size(); ++i) {
    all.push_back(test::Packed(test::kOwnPackings[0], "BBS/" + files[i].name, files[i].bytes));
  }
  const Bytes mixed = test::WriteZip(all);
  const fs::path unzip = test::FindOnPath("unzip");
  if (!unzip.empty()) {
    folder.Write("mixed.zip", mixed);
    const test::ToolRun run = test::RunTool(unzip, {"-t", "-q", "mixed.zip"}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.errors;
  }
  const ArchiveContents contents = ReadArchiveBytes(mixed);
  ASSERT_EQ(contents.failure, "");
  ASSERT_EQ(contents.boards.size(), 1u);
  EXPECT_EQ(contents.boards[0].board, DemoBoard());
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A name given twice: unzip and 7-Zip unpack the members in the order of
// the central directory, so that its last entry of the name is the file
// left, whatever order the local headers lie in.
TEST(EraZipNames, ANameGivenTwiceIsTheCentralDirectorysLastEntryOfIt) {
  const std::vector<std::uint8_t> first = build::DemoConfigFile();
  std::vector<std::uint8_t> second = first;
  second[0] ^= 0xFF;
  const std::vector<test::ZipMember> members = {{"QBBS/QUICKCFG.DAT", first, 0, 0, first},
                                                {"QBBS/QUICKCFG.DAT", second, 0, 0, second}};
  const test::TemporaryFolder folder;
  const struct {
    const char* what;
    std::vector<std::size_t> order;
    const std::vector<std::uint8_t>* unpacked;
  } cases[] = {{"in the local headers' order", {0, 1}, &second}, {"in the other order", {1, 0}, &first}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path = folder.Write("twice.zip", test::WriteZip(members, c.order));
    for (const auto& [tool, arguments] :
         {std::pair{"unzip", std::vector<std::string>{"-qo", "twice.zip", "-d", "unzip"}},
          std::pair{"7zz", std::vector<std::string>{"x", "-bd", "-y", "-aoa", "-o7zz", "twice.zip"}}}) {
      const fs::path program = test::FindOnPath(tool);
      if (program.empty()) continue;
      test::RunTool(program, arguments, folder.Path());
      EXPECT_EQ(FileBytes(folder.Path() / tool / "QBBS" / "QUICKCFG.DAT"), *c.unpacked) << tool;
    }
    const FoundBoard found = ReadArchivedBoard({path.string(), std::nullopt});
    EXPECT_TRUE(found.problems.empty()) << found.problems[0];
    EXPECT_EQ(found.board[0], *c.unpacked);
    EXPECT_EQ(ReadArchiveBytes(test::WriteZip(members, c.order)).boards.at(0).board[0], *c.unpacked) << "in memory";
  }
}

}  // namespace
}  // namespace qbbs

#include "qbbsconf/archive/methods/explode.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/external_tool.h"
#include "tests/support/implode_writer.h"
#include "tests/support/zip_writer.h"

namespace qbbs {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kEndsEarly = "the packed bytes end early";
constexpr std::string_view kTooManyLengths = "a tree gives more bit lengths than it has values";
constexpr std::string_view kTooFewLengths = "a tree gives fewer bit lengths than it has values";
constexpr std::string_view kOverSubscribed = "a tree has more codes than its bit lengths allow";
constexpr std::string_view kIncomplete = "a tree leaves codes unused";
constexpr std::string_view kPastSize = "a match runs past the declared size";
constexpr std::string_view kLeftOver = "packed bytes are left past the declared size";

struct Mode {
  const char* name;
  bool bigWindow;
  bool literalTree;
  std::size_t Window() const { return bigWindow ? 8192 : 4096; }
  std::size_t LongestMatch() const { return (literalTree ? 3 : 2) + 63 + 255; }
  test::ImplodeOptions Options() const { return {bigWindow, literalTree}; }
};
constexpr Mode kModes[] = {
    {"Window4KTwoTrees", false, false},
    {"Window4KThreeTrees", false, true},
    {"Window8KTwoTrees", true, false},
    {"Window8KThreeTrees", true, true},
};

Bytes Random(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random() >> 24);
  return bytes;
}

// Lines of words drawn from a short list, as a board's text files are.
Bytes Text(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"the",     "board", "message", "area",   "sysop", "file",
                                       "caller",  "node",  "event",   "upload", "door",  "menu",
                                       "netmail", "echo",  "users",   "of",     "and",   "QuickBBS"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    text += kWords[random() % std::size(kWords)];
    text += random() % 9 == 0 ? "\r\n" : " ";
  }
  text.resize(size);
  return {text.begin(), text.end()};
}

// Records of little-endian counters and flags between bytes of noise.
Bytes Binary(std::size_t size) {
  std::mt19937 random(7);
  Bytes bytes;
  for (std::uint32_t record = 0; bytes.size() < size; ++record) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(record * 40503u >> shift));
    bytes.insert(bytes.end(), {0x00, 0x01, 0xff, 0xfe, static_cast<std::uint8_t>(record & 7)});
    bytes.push_back(static_cast<std::uint8_t>(random()));
  }
  bytes.resize(size);
  return bytes;
}

// Zeros from the first byte, then runs of one byte longer than the longest
// match, and short ones.
Bytes Runs() {
  Bytes bytes(700, 0);
  for (int run = 0; run < 40; ++run) bytes.insert(bytes.end(), run % 3 == 0 ? 1000 + run : 5 + run, 'A' + run % 26);
  return bytes;
}

// Random blocks each repeated once, a whole window and one byte less back.
Bytes RepeatedAtWindow(std::size_t window) {
  Bytes bytes = Random(window, 11);
  bytes.insert(bytes.end(), bytes.begin(), bytes.end());
  const Bytes second = Random(window - 1, 12);
  bytes.insert(bytes.end(), second.begin(), second.end());
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

struct Sample {
  std::string name;
  Bytes bytes;
  test::ImplodeOptions options;
  test::ImplodeStats stats{};
  Bytes packed{};
};

std::vector<Sample> Samples(const Mode& mode) {
  test::ImplodeOptions ladder = mode.Options();
  ladder.lengthLengths = ladder.distanceLengths = test::LadderLengths(64);
  if (mode.literalTree) ladder.literalLengths = test::LadderLengths(256);
  std::vector<Sample> samples = {
      {"empty", {}, mode.Options()},
      {"one-byte", {'Q'}, mode.Options()},
      {"text", Text(20000, 1), mode.Options()},
      {"long-text", Text(100000, 2), mode.Options()},
      {"binary", Binary(30000), mode.Options()},
      {"runs", Runs(), mode.Options()},
      {"random", Random(20000, 3), mode.Options()},
      {"window-far", RepeatedAtWindow(mode.Window()), mode.Options()},
      {"ladder-text", Text(20000, 4), ladder},
      {"ladder-runs", Runs(), ladder},
  };
  for (Sample& sample : samples) sample.packed = test::Implode(sample.bytes, sample.options, &sample.stats);
  return samples;
}

Sample Find(const std::vector<Sample>& samples, const std::string& name) {
  for (const Sample& sample : samples) {
    if (sample.name == name) return sample;
  }
  ADD_FAILURE() << "no sample " << name;
  return {};
}

// How many bytes the stored trees take at the start of a stream.
std::size_t TreesSize(const Bytes& packed, const Mode& mode) {
  std::size_t size = 0;
  for (int tree = 0; tree < (mode.literalTree ? 3 : 2); ++tree) size += packed.at(size) + 2u;
  return size;
}

// Writes the members into an archive that Info-ZIP's unzip must find
// sound, so that the encoder cannot share a misreading with the decoder.
struct CheckedArchive {
  test::TemporaryFolder folder;
  std::filesystem::path unzip = test::FindOnPath("unzip");
  std::string name = "imploded.zip";
};

bool WriteChecked(CheckedArchive& archive, const std::vector<test::ZipMember>& members) {
  archive.folder.Write(archive.name, test::WriteZip(members));
  const test::ToolRun run = test::RunTool(archive.unzip, {"-t", "-q", archive.name}, archive.folder.Path());
  EXPECT_EQ(run.status, 0) << "unzip -t finds the archive unsound:\n" << run.errors;
  return run.status == 0;
}

Bytes Unzipped(const CheckedArchive& archive, const std::string& member) {
  const test::ToolRun run = test::RunTool(archive.unzip, {"-p", archive.name, member}, archive.folder.Path());
  EXPECT_EQ(run.status, 0) << "unzip -p " << member << ":\n" << run.errors;
  return run.output;
}

class ExplodeModes : public ::testing::TestWithParam<Mode> {};

TEST_P(ExplodeModes, EveryMemberComesOutAsUnzipGivesIt) {
  const Mode mode = GetParam();
  CheckedArchive archive;
  if (archive.unzip.empty()) GTEST_SKIP() << "no unzip on the PATH";
  const std::vector<Sample> samples = Samples(mode);
  std::vector<test::ZipMember> members;
  for (const Sample& sample : samples) {
    members.push_back({sample.name, sample.bytes, 6, test::ImplodeFlags(sample.options), sample.packed});
  }
  ASSERT_TRUE(WriteChecked(archive, members));
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.name);
    const Bytes expected = Unzipped(archive, sample.name);
    ASSERT_EQ(expected, sample.bytes);
    const Unpacked unpacked = Explode(sample.packed, sample.bytes.size(), mode.bigWindow, mode.literalTree);
    ASSERT_TRUE(unpacked.Ok()) << unpacked.problem;
    EXPECT_TRUE(unpacked.bytes == expected);
  }
}

// The data reach what they are there for: matches of the most bytes (the
// length's extra byte at 255), a whole window back, and before the first byte.
TEST_P(ExplodeModes, TheSamplesReachTheLongestMatchTheFarthestDistanceAndBeforeTheStart) {
  const Mode mode = GetParam();
  const std::vector<Sample> samples = Samples(mode);
  EXPECT_EQ(Find(samples, "runs").stats.longestMatch, mode.LongestMatch());
  EXPECT_GT(Find(samples, "runs").stats.matchesBeforeStart, 0u);
  EXPECT_EQ(Find(samples, "window-far").stats.longestDistance, mode.Window());
  EXPECT_GT(Find(samples, "long-text").bytes.size(), 65536u);
  EXPECT_GT(Find(samples, "long-text").stats.longestDistance, mode.Window() - 64);
}

// Each cut short of the whole stream: inside the first tree, inside the
// last, between the trees and the codes, among the codes, one byte short.
TEST_P(ExplodeModes, AStreamCutShortEndsEarly) {
  const Mode mode = GetParam();
  for (const Sample& sample : Samples(mode)) {
    const std::size_t trees = TreesSize(sample.packed, mode);
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{1}, trees - 1, trees, sample.packed.size() / 2, sample.packed.size() - 1}) {
      if (cut >= sample.packed.size()) continue;
      SCOPED_TRACE(sample.name + " cut to " + std::to_string(cut));
      const Unpacked unpacked =
          Explode(std::span(sample.packed).first(cut), sample.bytes.size(), mode.bigWindow, mode.literalTree);
      EXPECT_EQ(unpacked.problem, kEndsEarly);
      EXPECT_TRUE(unpacked.bytes.empty());
    }
  }
}

TEST_P(ExplodeModes, AWrongDeclaredSizeIsAProblem) {
  const Mode mode = GetParam();
  const Sample runs = Find(Samples(mode), "runs");  // ends with a match of the most bytes
  const Sample text = Find(Samples(mode), "text");
  struct Case {
    const char* name;
    const Sample& sample;
    std::size_t size;
    std::string_view problem;
  };
  const Case cases[] = {
      {"one byte more", text, text.bytes.size() + 1, kEndsEarly},
      {"twice as many", text, text.bytes.size() * 2, kEndsEarly},
      {"more than any stream of its bytes gives", text, std::size_t{1} << 40, kEndsEarly},
      {"one byte less, inside the last match", runs, runs.bytes.size() - 1, kPastSize},
      // 700 zeros, then the first 'A', a literal: the bytes after it are left.
      {"up to the first literal", runs, 701, kLeftOver},
      {"none", text, 0, kLeftOver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Unpacked unpacked = Explode(c.sample.packed, c.size, mode.bigWindow, mode.literalTree);
    EXPECT_EQ(unpacked.problem, c.problem);
    EXPECT_TRUE(unpacked.bytes.empty());
  }
}

// Every bit of the stored trees changed in turn: a count of values, of
// bytes or a bit length changed no longer fills its tree exactly.
TEST_P(ExplodeModes, AnyBitChangedInTheTreesIsAProblem) {
  const Mode mode = GetParam();
  const Sample sample = Find(Samples(mode), "text");
  const std::size_t trees = TreesSize(sample.packed, mode);
  for (std::size_t at = 0; at < trees; ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes damaged = sample.packed;
      damaged[at] ^= static_cast<std::uint8_t>(1 << bit);
      const Unpacked unpacked = Explode(damaged, sample.bytes.size(), mode.bigWindow, mode.literalTree);
      const std::string& problem = unpacked.problem;
      EXPECT_TRUE(problem == kTooManyLengths || problem == kTooFewLengths || problem == kOverSubscribed ||
                  problem == kIncomplete || problem == kEndsEarly)
          << "byte " << at << " bit " << bit << ": " << (problem.empty() ? "decoded" : problem);
    }
  }
}

// Bytes of the codes changed: a stream that still decodes gives exactly the
// declared size (the member's CRC-32 is the archive reader's to check).
// Where matches are many, most changes are found; random bytes are nearly
// all literals, any of which a change leaves a literal.
TEST_P(ExplodeModes, ChangedCodeBytesGiveTheDeclaredSizeOrAProblem) {
  const Mode mode = GetParam();
  for (const std::string name : {"text", "runs", "random"}) {
    const Sample sample = Find(Samples(mode), name);
    std::size_t found = 0;
    std::size_t tried = 0;
    for (std::size_t at = 0; at < sample.packed.size(); at += 1 + sample.packed.size() / 400) {
      for (const std::uint8_t change : {0x01, 0x10, 0xff}) {
        Bytes damaged = sample.packed;
        damaged[at] ^= change;
        const Unpacked unpacked = Explode(damaged, sample.bytes.size(), mode.bigWindow, mode.literalTree);
        ++tried;
        if (unpacked.Ok()) {
          EXPECT_EQ(unpacked.bytes.size(), sample.bytes.size()) << name << " byte " << at;
        } else {
          ++found;
          EXPECT_TRUE(unpacked.bytes.empty());
        }
      }
    }
    if (name != "random") {
      EXPECT_GT(found * 2, tried) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WindowsAndTrees, ExplodeModes, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

// A stream put together by hand from PKWARE's description: two trees
// (4 KiB window, literals as plain bytes) in which every value has a 6-bit
// code, the value v having the code 63 - v sent highest bit first; then a
// match of 2 bytes 3 back (before the first byte, so zeros), the literal
// 'A', and a match of 5 bytes 1 back.
const Bytes kHandTrees = {0x03, 0xf5, 0xf5, 0xf5, 0xf5, 0x03, 0xf5, 0xf5, 0xf5, 0xf5};
Bytes HandStream() {
  Bytes packed = kHandTrees;
  packed.insert(packed.end(), {0x84, 0xff, 0x1f, 0x04, 0xf8, 0x1f});
  return packed;
}
const Bytes kHandResult = {0, 0, 'A', 'A', 'A', 'A', 'A', 'A'};

TEST(Explode, AStreamWrittenByHandFromTheFormatsDescription) {
  const Unpacked unpacked = Explode(HandStream(), kHandResult.size(), false, false);
  ASSERT_TRUE(unpacked.Ok()) << unpacked.problem;
  EXPECT_EQ(unpacked.bytes, kHandResult);
  CheckedArchive archive;
  if (archive.unzip.empty()) GTEST_SKIP() << "no unzip on the PATH";
  ASSERT_TRUE(WriteChecked(archive, {{"hand", kHandResult, 6, 0, HandStream()}}));
  EXPECT_EQ(Unzipped(archive, "hand"), kHandResult);
}

// Trees described by hand in front of a stream of two trees whose other
// tree is sound: each is refused for what is wrong with it.
TEST(Explode, ABadTreeDescriptionIsRefused) {
  struct Case {
    const char* name;
    Bytes tree;
    std::string_view problem;
  };
  const Case cases[] = {
      {"64 codes of 5 bits: twice too many", {0x03, 0xf4, 0xf4, 0xf4, 0xf4}, kOverSubscribed},
      {"64 codes of 7 bits: half the tree", {0x03, 0xf6, 0xf6, 0xf6, 0xf6}, kIncomplete},
      {"one code of 1 bit, 63 of 6 bits", {0x04, 0x00, 0xf5, 0xf5, 0xf5, 0xe5}, kOverSubscribed},
      {"63 codes of 6 bits, one of 16", {0x04, 0xf5, 0xf5, 0xf5, 0xe5, 0x0f}, kIncomplete},
      {"80 lengths", {0x04, 0xf5, 0xf5, 0xf5, 0xf5, 0xf5}, kTooManyLengths},
      {"48 lengths", {0x02, 0xf5, 0xf5, 0xf5}, kTooFewLengths},
      {"a run past the 64th value", {0x04, 0xf5, 0xf5, 0xf5, 0xe5, 0x15}, kTooManyLengths},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool lengthTree : {true, false}) {
      Bytes packed = lengthTree ? c.tree : Bytes(kHandTrees.begin(), kHandTrees.begin() + 5);
      const Bytes& second = lengthTree ? Bytes(kHandTrees.begin(), kHandTrees.begin() + 5) : c.tree;
      packed.insert(packed.end(), second.begin(), second.end());
      packed.insert(packed.end(), 16, 0xff);
      const Unpacked unpacked = Explode(packed, 8, false, false);
      EXPECT_EQ(unpacked.problem, c.problem) << (lengthTree ? "as the length tree" : "as the distance tree");
    }
  }
  // The literal tree of three: 256 codes of 9 bits fill half of it.
  Bytes packed = {0x0f};
  packed.insert(packed.end(), 16, 0xf8);
  packed.insert(packed.end(), kHandTrees.begin(), kHandTrees.end());
  EXPECT_EQ(Explode(packed, 8, true, true).problem, kIncomplete);
}

TEST(Explode, AStreamOfTreesAloneIsAnEmptyMember) {
  const Unpacked unpacked = Explode(kHandTrees, 0, false, false);
  ASSERT_TRUE(unpacked.Ok()) << unpacked.problem;
  EXPECT_TRUE(unpacked.bytes.empty());
  EXPECT_EQ(Explode(Bytes(kHandTrees.begin(), kHandTrees.end() - 1), 0, false, false).problem, kEndsEarly);
}

}  // namespace
}  // namespace qbbs

#include "qbbsconf/archive/methods/unshrink.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <gtest/gtest.h>

#include "qbbsconf/archive/methods/unpacked.h"
#include "tests/support/shrink_encoder.h"
#include "tests/support/zip_writer.h"
#include "tests/unit/process_environment.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Codes packed as a shrinking encoder writes them: each `width` bits wide,
// lowest bit first.
struct Code {
  std::uint32_t value;
  int width = 9;
};
Bytes Pack(const std::vector<Code>& codes) {
  Bytes packed;
  std::uint32_t bits = 0;
  int held = 0;
  for (const Code& code : codes) {
    bits |= code.value << held;
    for (held += code.width; held >= 8; held -= 8, bits >>= 8) packed.push_back(static_cast<std::uint8_t>(bits));
  }
  if (held > 0) packed.push_back(static_cast<std::uint8_t>(bits));
  return packed;
}

constexpr std::uint32_t Control = 256, GrowCodeSize = 1, PartialClear = 2;

// Single bytes, "a" to "y" over and over: after the first, each adds a
// string of two, so 7936 of them fill the 7935 string codes (257 to 8191).
struct Filling {
  std::vector<Code> codes;
  std::string text;
};
Filling FillingTheTable(std::size_t count = 7936) {
  Filling filling;
  for (std::size_t n = 0; n < count; ++n) {
    const char byte = static_cast<char>('a' + n % 25);
    filling.codes.push_back({static_cast<std::uint8_t>(byte)});
    filling.text += byte;
  }
  return filling;
}
std::vector<Code> Then(std::vector<Code> codes, const std::vector<Code>& more) {
  codes.insert(codes.end(), more.begin(), more.end());
  return codes;
}

// Streams written code by code, with the text the codes stand for: 257 is
// the first code's string followed by the second's first byte, and so on.
struct HandCase {
  const char* what;
  std::vector<Code> codes;
  std::string text;
};

std::vector<HandCase> HandCases() {
  const Filling full = FillingTheTable();
  return {
      {"single bytes", {{'a'}, {'b'}, {'c'}}, "abc"},
      // 257 = "ab", 258 = "ba", 259 = "abb"
      {"string codes", {{'a'}, {'b'}, {257}, {258}, {259}}, "ababbaabb"},
      // 257 is read before it is given: "a" then "a" and its first byte.
      {"a code read as it is given", {{'a'}, {257}, {'b'}}, "aaab"},
      // 258 = "ba"; 259, read before it is given, is "ab" and its first byte.
      {"a string code read as it is given", {{'a'}, {'b'}, {257}, {259}}, "abababa"},
      {"a code of 10 bits after the size went up", {{'x'}, {Control}, {GrowCodeSize}, {'y', 10}, {257, 10}}, "xyxy"},
      {"up to 13 bits",
       {{'p'},
        {Control},
        {GrowCodeSize},
        {Control, 10},
        {GrowCodeSize, 10},
        {Control, 11},
        {GrowCodeSize, 11},
        {Control, 12},
        {GrowCodeSize, 12},
        {'q', 13},
        {257, 13}},
       "pqpq"},
      // 257 "ab" is the prefix of 259 "aba" and stays; 258 "ba" and 259 go,
      // and 258, the lowest, is given first: "ac", then 259 "ca".
      {"a partial clear keeps the prefixes and gives the lowest freed code first",
       {{'a'}, {'b'}, {257}, {'a'}, {Control}, {PartialClear}, {'c'}, {258}, {257}, {259}},
       "ababacacabca"},
      // Every string is a leaf: the clear frees them all, and 257 is given
      // again to the last byte before it ("k") and the one after ("z").
      {"a full table cleared", Then(full.codes, {{Control}, {PartialClear}, {'z'}, {257}}), full.text + "zkz"},
      // 257 "ab" is the prefix of 260 "abc" and stays; 258 "bc", 259 "ca" and
      // 260 go. "d" gives 258 to "ca" followed by "d", ending in the freed
      // 259; 258 read then gives 259 to "d" followed by the first byte of
      // 258, which now ends in it: 259 "dd", 258 "ddd".
      {"a string through a freed code given again",
       {{'a'}, {'b'}, {'c'}, {257}, {259}, {Control}, {PartialClear}, {'d'}, {258}, {258}},
       "abcabcaddddddd"},
  };
}

TEST(UnShrink, ReadsCodesAsTheirStrings) {
  for (const HandCase& c : HandCases()) {
    SCOPED_TRACE(c.what);
    const Unpacked result = UnShrink(Pack(c.codes), c.text.size());
    ASSERT_TRUE(result.Ok()) << result.problem;
    EXPECT_EQ(result.bytes, BytesOf(c.text));
  }
}

TEST(UnShrink, TellsWhatIsWrongWithADamagedStream) {
  const struct {
    const char* what;
    std::vector<Code> codes;
    std::size_t size;
    const char* problem;
  } cases[] = {
      {"a code after the table filled", FillingTheTable(7937).codes, 7937, "a code while the table is full"},
      {"no codes at all", {}, 1, "a declared size past what the codes can give"},
      {"a size no code could reach", {{'a'}, {'b'}}, 2 * 8193, "a declared size past what the codes can give"},
      {"fewer bytes than declared", {{'a'}, {'b'}}, 3, "the packed bytes end early"},
      {"a control code at the end", {{'a'}, {Control}}, 2, "the packed bytes end early"},
      {"more bytes than declared", {{'a'}, {'b'}, {257}}, 3, "the codes give more than the declared size"},
      {"codes left after the declared size", {{'a'}, {'b'}, {'c'}, {'d'}}, 2, "packed bytes past the declared size"},
      {"control code 0", {{'a'}, {Control}, {0}}, 2, "an unknown control code"},
      {"control code 3", {{'a'}, {Control}, {3}}, 2, "an unknown control code"},
      {"control code 256", {{'a'}, {Control}, {Control}}, 2, "an unknown control code"},
      {"a string code first", {{257}}, 2, "a code not yet defined"},
      {"a code past the next one", {{'a'}, {'b'}, {259}}, 4, "a code not yet defined"},
      {"a code freed by a partial clear",
       {{'a'}, {'b'}, {257}, {'a'}, {Control}, {PartialClear}, {259}},
       9,
       "a code not yet defined"},
      {"a code size past 13 bits",
       {{'a'},
        {Control},
        {GrowCodeSize},
        {Control, 10},
        {GrowCodeSize, 10},
        {Control, 11},
        {GrowCodeSize, 11},
        {Control, 12},
        {GrowCodeSize, 12},
        {Control, 13},
        {GrowCodeSize, 13}},
       2,
       "a code size past 13 bits"},
      // 257 "ab" and 258 "ba" are both leaves: the code after the clear
      // gives 257 to its own string followed by "c".
      {"a code that stands for itself",
       {{'a'}, {'b'}, {257}, {Control}, {PartialClear}, {'c'}, {257}},
       10,
       "a code whose string loops"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Unpacked result = UnShrink(Pack(c.codes), c.size);
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_TRUE(result.bytes.empty());
  }
}

// Data of each kind the boards' archives hold, with a fixed seed.
Bytes Text(std::size_t size) {
  static const char* const words[] = {"the ", "board ", "message ",  "area ", "sysop ", "file ",
                                      "of ",  "node ",  "QuickBBS ", "\r\n",  "users ", "1993 "};
  std::mt19937 random(7);
  std::string text;
  while (text.size() < size) text += words[random() % std::size(words)];
  text.resize(size);
  return BytesOf(text);
}
Bytes Random(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}
Bytes Records(std::size_t count) {  // fixed-size records with counters and padding
  Bytes bytes;
  for (std::size_t r = 0; r < count; ++r) {
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(r >> (8 * b)));
    bytes.insert(bytes.end(), 28, static_cast<std::uint8_t>(r % 3 == 0 ? 0 : ' '));
  }
  return bytes;
}
Bytes Letters(std::size_t size, int letters, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>('a' + random() % letters);
  return bytes;
}
Bytes Runs(std::size_t size) {
  Bytes bytes;
  for (std::size_t run = 1; bytes.size() < size; ++run) bytes.insert(bytes.end(), run % 700, "xyz\0"[run % 4]);
  bytes.resize(size);
  return bytes;
}

struct Sample {
  const char* name;
  Bytes bytes;
  bool fillsTable;  // codes up to 13 bits, and partial clears several times
  // Strings that end in a code freed and given again since they were added.
  bool reusesAPrefix = false;
};
std::vector<Sample> Samples() {
  return {
      {"EMPTY.TXT", {}, false},          {"ONE.TXT", {'Q'}, false},
      {"SHORT.TXT", Text(300), false},   {"RECORDS.DAT", Records(900), false},
      {"RUNS.BIN", Runs(150000), false}, {"RANDOM.BIN", Random(300000, 1), true},
      {"LONG.TXT", Text(400000), true},  {"AB.TXT", Letters(200000, 2, 5), true, true},
  };
}

class Folder {
 public:
  Folder() : path_(fs::temp_directory_path() / ("qbbs-unshrink-" + std::to_string(test::ProcessId()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

int Status(const std::string& command) {
  const int status = std::system(command.c_str());
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}
std::string BytesAsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
// Built in steps: GCC 12's -O3 takes "'" + text + "'" for an overlapping copy.
std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  quoted += path.string();
  quoted += '\'';
  return quoted;
}
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each sample shrunk by the test's encoder into one archive, which Info-ZIP's
// unzip must find sound; then each member as our decoder reads it, beside
// what unzip reads and the bytes shrunk.
TEST(UnShrink, ReadsWhatUnzipReadsFromShrunkMembers) {
  if (Status("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no unzip on the PATH";
  const std::vector<Sample> samples = Samples();
  std::vector<test::ZipMember> members;
  std::vector<test::Shrunk> shrunk;
  for (const Sample& sample : samples) {
    shrunk.push_back(test::Shrink(sample.bytes));
    members.push_back({sample.name, sample.bytes, 1, 0, shrunk.back().packed});
  }
  // The streams written code by code too, which unzip must read as the
  // texts they were written for.
  const std::vector<HandCase> hand = HandCases();
  for (std::size_t h = 0; h < hand.size(); ++h) {
    const Bytes text = BytesOf(hand[h].text);
    members.push_back({"HAND" + std::to_string(h) + ".TXT", text, 1, 0, Pack(hand[h].codes)});
  }
  const Folder folder;
  const fs::path zip = folder.Path() / "SHRUNK.ZIP";
  {
    const Bytes archive = test::WriteZip(members);
    std::ofstream(zip, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), archive.size());
  }
  ASSERT_EQ(Status("unzip -tqq " + Quoted(zip) + " >" + Quoted(folder.Path() / "test.txt") + " 2>&1"), 0)
      << BytesAsText(ReadFile(folder.Path() / "test.txt"));

  for (std::size_t m = 0; m < samples.size(); ++m) {
    const Sample& sample = samples[m];
    SCOPED_TRACE(sample.name);
    if (sample.fillsTable) {
      EXPECT_EQ(shrunk[m].largestCodeSize, 13);
      EXPECT_EQ(shrunk[m].codeSizeIncreases, 4);
      EXPECT_GE(shrunk[m].partialClears, 3);
    }
    if (sample.reusesAPrefix) {
      EXPECT_GE(shrunk[m].stringsThroughReusedCodes, 1);
    }
    const fs::path unzipped = folder.Path() / "unzipped";
    ASSERT_EQ(Status("unzip -p " + Quoted(zip) + " " + sample.name + " >" + Quoted(unzipped)), 0);
    const Bytes byUnzip = ReadFile(unzipped);
    ASSERT_EQ(byUnzip, sample.bytes);
    const Unpacked result = UnShrink(shrunk[m].packed, sample.bytes.size());
    ASSERT_TRUE(result.Ok()) << result.problem;
    EXPECT_TRUE(result.bytes == byUnzip);
  }
  for (std::size_t h = 0; h < hand.size(); ++h) {
    SCOPED_TRACE(hand[h].what);
    const fs::path unzipped = folder.Path() / "unzipped";
    ASSERT_EQ(Status("unzip -p " + Quoted(zip) + " HAND" + std::to_string(h) + ".TXT >" + Quoted(unzipped)), 0);
    EXPECT_EQ(BytesAsText(ReadFile(unzipped)), hand[h].text);
  }
}

// Shrunk bytes cut short, told a wrong size or with a byte changed: a
// problem, or (a changed byte that still makes codes) as many bytes as
// declared, which the member's CRC is left to judge.
TEST(UnShrink, DamagedShrunkBytesGiveAProblemAndNeverMoreThanTheSize) {
  const Bytes original = Random(12000, 2);
  const test::Shrunk shrunk = test::Shrink(original);
  ASSERT_GE(shrunk.partialClears, 1);
  const std::size_t size = original.size();
  const Bytes& packed = shrunk.packed;

  const struct {
    const char* what;
    Bytes packed;
    std::size_t size;
  } cases[] = {
      {"cut to half", Bytes(packed.begin(), packed.begin() + packed.size() / 2), size},
      {"the last byte cut", Bytes(packed.begin(), packed.end() - 1), size},
      {"declared a byte longer", packed, size + 1},
      {"declared twice as long", packed, 2 * size},
      {"declared a byte shorter", packed, size - 1},
      {"declared half as long", packed, size / 2},
      {"declared empty", packed, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Unpacked result = UnShrink(c.packed, c.size);
    EXPECT_FALSE(result.Ok());
    EXPECT_TRUE(result.bytes.empty());
  }

  // Every byte of the first hundred, then a spread of the rest.
  int problems = 0, changes = 0;
  for (std::size_t at = 0; at < packed.size(); at += at < 100 ? 1 : 7) {
    for (const std::uint8_t flip : {0x01, 0x80, 0xff}) {
      Bytes changed = packed;
      changed[at] ^= flip;
      const Unpacked result = UnShrink(changed, size);
      if (result.Ok()) {
        ASSERT_EQ(result.bytes.size(), size) << "byte " << at;
      } else {
        ASSERT_TRUE(result.bytes.empty()) << "byte " << at;
        ++problems;
      }
      ++changes;
    }
  }
  // Most changes throw the codes out of step and are found.
  EXPECT_GT(problems, changes / 2);
}

}  // namespace
}  // namespace qbbs

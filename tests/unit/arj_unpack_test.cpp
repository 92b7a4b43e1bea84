// ARJ's decoders on streams put together here, bit by bit, from the shapes
// of ARJ's codes: a block of methods 1 to 3, each of its code tables given
// as one symbol (which then takes no bits) or as code lengths; method 4's
// literals and matches.
#include "qbbsconf/archive/methods/arj_unpack.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qbbsconf/archive/methods/arj_bit_reader.h"
#include "qbbsconf/archive/methods/arj_crc32.h"

namespace qbbs {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) { return {text.begin(), text.end()}; }

// Bits written highest first, the last byte filled with zeros.
class BitWriter {
 public:
  BitWriter& Put(std::uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
      if (held_ % 8 == 0) bytes_.push_back(0);
      if (value >> bit & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> held_ % 8);
      ++held_;
    }
    return *this;
  }
  BitWriter& Ones(int count) { return Put((1u << count) - 1, count); }
  const Bytes& Written() const { return bytes_; }

 private:
  Bytes bytes_;
  int held_ = 0;
};

// The literal/length symbol of a match of `length` bytes.
constexpr std::uint32_t MatchSymbol(std::uint32_t length) { return 256 + length - 3; }

// A block of `codes` codes whose three tables are each one symbol: every
// code is that literal or match, with the distance symbol's extra bits
// given after by the caller.
void SingleSymbolBlock(BitWriter& out, std::uint32_t codes, std::uint32_t literal, std::uint32_t distance = 0) {
  out.Put(codes, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put(literal, 9).Put(0, 5).Put(distance, 5);
}

void LiteralBlock(BitWriter& out, std::uint32_t codes, char literal) {
  SingleSymbolBlock(out, codes, static_cast<std::uint8_t>(literal));
}

// A match of distance 26624 or 26625 (distance symbol 15: 2^14 and 14
// bits, plus one) after "a" and `length - 1` q's.
Bytes FarMatch(std::uint32_t distance) {
  BitWriter out;
  LiteralBlock(out, 1, 'a');
  LiteralBlock(out, distance - 1, 'q');
  SingleSymbolBlock(out, 1, MatchSymbol(3), 15);
  out.Put(distance - 1 - (1u << 14), 14);
  return out.Written();
}

struct HuffmanCase {
  const char* label;
  Bytes packed;
  std::size_t size;
  Bytes expected;  // when problem is empty
  std::string problem;
};

std::vector<HuffmanCase> HuffmanCases() {
  std::vector<HuffmanCase> cases;
  auto add = [&](const char* label, const BitWriter& out, std::size_t size, Bytes expected, std::string problem) {
    cases.push_back({label, out.Written(), size, std::move(expected), std::move(problem)});
  };
  {
    BitWriter out;
    LiteralBlock(out, 3, 'x');
    add("OneLiteralCode", out, 3, Of("xxx"), "");
    add("SizeLargerThanTheStream", out, 4, {}, "the packed bytes end early");
  }
  {
    BitWriter out;
    LiteralBlock(out, 1, 'a');
    SingleSymbolBlock(out, 1, MatchSymbol(5));
    add("BlocksInTurn", out, 6, Of("aaaaaa"), "");
    add("MatchPastTheSize", out, 4, {}, "the unpacked bytes would pass the declared size");
  }
  {
    // Distance symbol 2: 2 and one bit (0), plus one.
    BitWriter out;
    for (const char literal : {'a', 'b', 'c'}) LiteralBlock(out, 1, literal);
    SingleSymbolBlock(out, 1, MatchSymbol(3), 2);
    out.Put(0, 1);
    add("DistanceWithItsBits", out, 6, Of("abcabc"), "");
  }
  {
    BitWriter out;
    LiteralBlock(out, 1, 'a');
    SingleSymbolBlock(out, 1, MatchSymbol(3), 1);  // distance 2
    add("MatchBeforeTheFirstByte", out, 4, {}, "a match reaches before the first byte");
  }
  {
    BitWriter out;
    LiteralBlock(out, 0, 'z');
    add("BlockOfZeroCodesHolds65536", out, 65536, Bytes(65536, 'z'), "");
    add("BlockOfZeroCodesEndsAt65536", out, 65537, {}, "the packed bytes end early");
    for (int block = 0; block < 3; ++block) LiteralBlock(out, 0, 'z');
    add("LiteralsFarMoreThanTheirPackedBytes", out, 4 * 65536, Bytes(4 * 65536, 'z'), "");
  }
  {
    BitWriter out;
    LiteralBlock(out, 1, 'm');
    SingleSymbolBlock(out, 1000, MatchSymbol(256));
    add("MatchesFarMoreThanTheirPackedBytes", out, 1 + 1000 * 256, Bytes(1 + 1000 * 256, 'm'), "");
  }
  {
    // Code lengths' code of four symbols of 2 bits (00, 01, 10, 11), no
    // more unused after the third; 'a' and 'b' the only literals, of 1 bit
    // each, after a run of 97 unused (symbol 2 with 97 - 20).
    BitWriter out;
    out.Put(4, 16).Put(4, 5).Put(2, 3).Put(2, 3).Put(2, 3).Put(0, 2).Put(2, 3);
    out.Put(99, 9).Put(2, 2).Put(97 - 20, 9).Put(3, 2).Put(3, 2);
    out.Put(0, 5).Put(0, 5);
    out.Put(0b0110, 4);
    add("CodesByLengthThenSymbol", out, 4, Of("abba"), "");
  }
  {
    BitWriter out;
    out.Put(1, 16).Put(0, 5).Put(19, 5);
    add("LengthsCodeOfOneSymbolPastItsAlphabet", out, 1, {}, "a code of one symbol past the alphabet");
  }
  {
    BitWriter out;
    out.Put(1, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put(510, 9);
    add("LiteralCodeOfOneSymbolPastItsAlphabet", out, 1, {}, "a code of one symbol past the alphabet");
  }
  {
    BitWriter out;
    out.Put(1, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put('a', 9).Put(0, 5).Put(17, 5);
    add("DistanceCodeOfOneSymbolPastItsAlphabet", out, 1, {}, "a code of one symbol past the alphabet");
  }
  {
    BitWriter out;
    out.Put(1, 16).Put(20, 5);
    add("LengthsCodeLongerThanItsAlphabet", out, 1, {}, "a code table longer than its alphabet");
  }
  {
    BitWriter out;
    out.Put(1, 16).Put(0, 5).Put(0, 5).Put(511, 9);
    add("LiteralCodeLongerThanItsAlphabet", out, 1, {}, "a code table longer than its alphabet");
  }
  {
    BitWriter out;
    out.Put(1, 16).Put(0, 5).Put(0, 5).Put(0, 9).Put('a', 9).Put(18, 5);
    add("DistanceCodeLongerThanItsAlphabet", out, 1, {}, "a code table longer than its alphabet");
  }
  {
    BitWriter out;
    out.Put(1, 16).Put(2, 5).Put(1, 3).Put(2, 3);
    add("CodeWithRoomLeft", out, 1, {}, "a code table that is not a complete code");
  }
  {
    BitWriter out;
    out.Put(1, 16).Put(3, 5).Put(1, 3).Put(1, 3).Put(1, 3).Put(0, 2);
    add("CodeOfTooManyCodes", out, 1, {}, "a code table that is not a complete code");
  }
  {
    // 7, then nine more ones: 16 is the longest length.
    BitWriter out;
    out.Put(1, 16).Put(1, 5).Put(7, 3).Ones(10).Put(0, 1);
    add("CodeLengthPast16", out, 1, {}, "a code length past 16");
  }
  {
    // Code lengths' code 0, 10, 11; then a run of 20 + 511 unused.
    BitWriter out;
    out.Put(1, 16).Put(3, 5).Put(1, 3).Put(2, 3).Put(2, 3).Put(0, 2);
    out.Put(510, 9).Put(3, 2).Put(511, 9);
    add("RunOfUnusedPastTheTable", out, 1, {}, "a run of unused codes past the end of the table");
  }
  {
    Bytes expected = Of("a");
    expected.insert(expected.end(), 26623, 'q');
    for (const char c : std::string("aqq")) expected.push_back(static_cast<std::uint8_t>(c));
    cases.push_back({"MatchOfTheWholeWindow", FarMatch(26624), 26627, expected, ""});
    cases.push_back({"MatchPastTheWindow", FarMatch(26625), 26628, {}, "a match reaches past the window"});
  }
  return cases;
}

TEST(ArjHuffman, DecodesEachStreamOrSaysWhatIsWrong) {
  for (const HuffmanCase& test : HuffmanCases()) {
    SCOPED_TRACE(test.label);
    const Unpacked unpacked = UnArjHuffman(test.packed, test.size);
    EXPECT_EQ(unpacked.problem, test.problem);
    if (test.problem.empty()) {
      EXPECT_EQ(unpacked.bytes, test.expected);
    } else {
      EXPECT_TRUE(unpacked.bytes.empty());
    }
  }
}

// Method 4's items: a literal (0, its 8 bits) or a match (its length less
// 2 in 0-bit steps of up to 7 ones, its distance less 1 in 9-bit steps of
// up to 4 ones).
struct Item {
  std::uint32_t length = 0;  // 0: a literal
  std::uint32_t distanceOrByte = 0;
};

void PutStepped(BitWriter& out, std::uint32_t value, int fromBits, int most) {
  int ones = 0;
  std::uint32_t base = 0;
  while (ones < most && value >= base + (1u << (fromBits + ones))) base += 1u << (fromBits + ones++);
  out.Ones(ones);
  if (ones < most) out.Put(0, 1);
  out.Put(value - base, fromBits + ones);
}

Bytes Fastest(const std::vector<Item>& items) {
  BitWriter out;
  for (const Item& item : items) {
    if (item.length == 0) {
      out.Put(0, 1).Put(item.distanceOrByte, 8);
    } else {
      PutStepped(out, item.length - 2, 0, 7);
      PutStepped(out, item.distanceOrByte - 1, 9, 4);
    }
  }
  return out.Written();
}

Item Literal(char byte) { return {0, static_cast<std::uint8_t>(byte)}; }
Item Match(std::uint32_t length, std::uint32_t distance) { return {length, distance}; }

struct FastestCase {
  const char* label;
  std::vector<Item> items;
  std::size_t size;
  Bytes expected;
  std::string problem;
};

TEST(ArjFastest, DecodesEachStreamOrSaysWhatIsWrong) {
  std::vector<Item> far;
  Bytes farBytes;
  for (int i = 0; i < 15872; ++i) {
    far.push_back(Literal(static_cast<char>('a' + i % 26)));
    farBytes.push_back(static_cast<std::uint8_t>('a' + i % 26));
  }
  far.push_back(Match(4, 15872));
  farBytes.insert(farBytes.end(), {'a', 'b', 'c', 'd'});

  const std::vector<FastestCase> cases = {
      {"Nothing", {}, 0, {}, ""},
      {"Literals", {Literal('a'), Literal('b'), Literal('c')}, 3, Of("abc"), ""},
      {"OverlappingMatch", {Literal('a'), Match(10, 1)}, 11, Bytes(11, 'a'), ""},
      {"ShortestMatch", {Literal('a'), Literal('b'), Match(3, 2)}, 5, Of("ababa"), ""},
      {"LongestMatch", {Literal('x'), Match(256, 1)}, 257, Bytes(257, 'x'), ""},
      {"MatchOfTheLastDistance", far, farBytes.size(), farBytes, ""},
      {"MatchBeforeTheFirstByte", {Literal('a'), Match(3, 2)}, 4, {}, "a match reaches before the first byte"},
      {"MatchPastTheSize", {Literal('a'), Match(5, 1)}, 4, {}, "the unpacked bytes would pass the declared size"},
      {"SizeLargerThanTheStream", {Literal('a'), Literal('b')}, 3, {}, "the packed bytes end early"},
      {"NoBytesForOne", {}, 1, {}, "the packed bytes end early"},
  };
  for (const FastestCase& test : cases) {
    SCOPED_TRACE(test.label);
    const Unpacked unpacked = UnArjFastest(Fastest(test.items), test.size);
    EXPECT_EQ(unpacked.problem, test.problem);
    if (test.problem.empty()) {
      EXPECT_EQ(unpacked.bytes, test.expected);
    }
  }
}

TEST(ArjStored, GivesTheBytesOnlyWhenThereAreAsManyAsDeclared) {
  const struct {
    std::size_t size;
    std::string problem;
  } cases[] = {
      {3, ""},
      {4, "the packed bytes end early"},
      {2, "the stored bytes are more than the declared size"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.size);
    const Unpacked unpacked = UnArjStored(Of("abc"), test.size);
    EXPECT_EQ(unpacked.problem, test.problem);
    EXPECT_EQ(unpacked.bytes, test.problem.empty() ? Of("abc") : Bytes{});
  }
}

TEST(ArjBitReader, ReadsHighestBitFirstAndTellsWhenItReadPastTheEnd) {
  const Bytes bytes = {0xb5, 0x3c};  // 1011 0101 0011 1100
  ArjBitReader in(bytes);
  EXPECT_EQ(in.Read(3), 0x5u);
  EXPECT_EQ(in.Peek(9), 0x153u);  // 1 0101 0011
  EXPECT_EQ(in.Read(13), 0x153cu);
  EXPECT_FALSE(in.PastTheEnd());
  EXPECT_EQ(in.Peek(16), 0u);
  EXPECT_FALSE(in.PastTheEnd());
  in.Skip(1);
  EXPECT_TRUE(in.PastTheEnd());
}

TEST(ArjCrc32, IsTheCommonCrc32) {
  EXPECT_EQ(ArjCrc32({}), 0u);
  EXPECT_EQ(ArjCrc32(Of("123456789")), 0xCBF43926u);
}

}  // namespace
}  // namespace qbbs

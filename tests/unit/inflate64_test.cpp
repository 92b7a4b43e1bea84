// Deflate64 streams written bit by bit from their fields: each kind of block,
// the codes Deflate64 adds to deflate, and damaged streams, each of which
// gives a problem.
#include "qbbsconf/archive/methods/inflate64.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/deflate64_writer.h"

namespace qbbs {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::BitWriter;
using test::BlockHeader;
using test::CanonicalCodes;
using test::Code;
using test::DynamicBlockHeader;
using test::DynamicHeader;
using test::FixedCopy;
using test::FixedDistance;
using test::FixedSymbol;
using test::Lengths;
using test::LengthSymbol;
using test::PutSymbol;
using test::StoredBlock;

// Literal 'a' in one bit, the end code and length code 257 (3 bytes) in
// two; the distances as given.
DynamicHeader SmallHeader(std::vector<int> distanceLengths) {
  return {Lengths(258, {{'a', 1}, {256, 2}, {257, 2}}), std::move(distanceLengths), {}, {}};
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 8) ^ (i >> 13));
  return bytes;
}

// `from` followed by `length` bytes copied from `distance` back.
Bytes WithCopy(Bytes from, std::size_t distance, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) from.push_back(from[from.size() - distance]);
  return from;
}

struct StreamCase {
  const char* name;
  std::function<void(BitWriter&)> write;
  std::size_t size;
  Bytes expected;       // when the stream decodes
  std::string problem;  // when it does not
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class Inflate64StreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(Inflate64StreamTest, DecodesToTheBytesOrTheProblem) {
  const StreamCase& c = GetParam();
  BitWriter out;
  c.write(out);
  const Unpacked unpacked = Inflate64(out.Written(), c.size);
  EXPECT_EQ(unpacked.problem, c.problem);
  if (c.problem.empty()) {
    EXPECT_EQ(unpacked.bytes, c.expected);
  } else {
    EXPECT_TRUE(unpacked.bytes.empty());
  }
}

const std::vector<StreamCase> Decoded = {
    {"StoredBlock", [](BitWriter& out) { StoredBlock(out, true, Text("abc")); }, 3, Text("abc"), ""},
    {"EmptyStoredBlockOfAnEmptyMember", [](BitWriter& out) { StoredBlock(out, true, {}); }, 0, {}, ""},
    {"EmptyFixedBlockOfAnEmptyMember",
     [](BitWriter& out) {
       BlockHeader(out, true, 1);
       FixedSymbol(out, 256);
     },
     0,
     {},
     ""},
    {"OneLiteralInAFixedBlock",
     [](BitWriter& out) {
       BlockHeader(out, true, 1);
       FixedSymbol(out, 'x');
       FixedSymbol(out, 256);
     },
     1, Text("x"), ""},
    {"StoredThenFixedBlocks",
     [](BitWriter& out) {
       StoredBlock(out, false, Text("ab"));
       BlockHeader(out, true, 1);
       FixedSymbol(out, 'c');
       FixedSymbol(out, 0xff);
       FixedSymbol(out, 256);
     },
     4,
     {'a', 'b', 'c', 0xff},
     ""},
    // Length code 285: 3 plus 16 extra bits, here 997 and 65535.
    {"Length285WithExtraBits",
     [](BitWriter& out) {
       BlockHeader(out, true, 1);
       FixedSymbol(out, 'a');
       FixedCopy(out, {285, 997, 16, 0, 0, 0});
       FixedSymbol(out, 256);
     },
     1001, Bytes(1001, 'a'), ""},
    {"Length285AtItsLongest",
     [](BitWriter& out) {
       BlockHeader(out, true, 1);
       FixedSymbol(out, 'a');
       FixedSymbol(out, 'b');
       FixedCopy(out, {285, 0xffff, 16, 1, 0, 0});
       FixedSymbol(out, 256);
     },
     65540, WithCopy(Text("ab"), 2, 65538), ""},
    // Length code 284: 227 plus 5 extra bits, as in deflate.
    {"Length284",
     [](BitWriter& out) {
       BlockHeader(out, true, 1);
       FixedSymbol(out, 'a');
       FixedCopy(out, {284, 31, 5, 0, 0, 0});
       FixedSymbol(out, 256);
     },
     259, Bytes(259, 'a'), ""},
    // Distance codes 29, 30 and 31: 24577 + 13 bits, 32769 and 49153 + 14 bits.
    {"DistanceCode29",
     [](BitWriter& out) {
       StoredBlock(out, false, Pattern(60000));
       BlockHeader(out, true, 1);
       FixedCopy(out, {257, 0, 0, 29, 8191, 13});
       FixedSymbol(out, 256);
     },
     60003, WithCopy(Pattern(60000), 32768, 3), ""},
    {"DistanceCode30",
     [](BitWriter& out) {
       StoredBlock(out, false, Pattern(60000));
       BlockHeader(out, true, 1);
       FixedCopy(out, {258, 0, 0, 30, 1000, 14});
       FixedSymbol(out, 256);
     },
     60004, WithCopy(Pattern(60000), 33769, 4), ""},
    {"DistanceCode31",
     [](BitWriter& out) {
       StoredBlock(out, false, Pattern(60000));
       BlockHeader(out, true, 1);
       FixedCopy(out, {259, 0, 0, 31, 10000, 14});
       FixedSymbol(out, 256);
     },
     60005, WithCopy(Pattern(60000), 59153, 5), ""},
    {"DistanceCode31AtItsFarthest",
     [](BitWriter& out) {
       StoredBlock(out, false, Pattern(65535));
       StoredBlock(out, false, Text("z"));
       BlockHeader(out, true, 1);
       FixedCopy(out, {265, 1, 1, 31, 16383, 14});  // 12 bytes from 65536 back
       FixedSymbol(out, 256);
     },
     65536 + 12,
     [] {
       Bytes bytes = Pattern(65535);
       bytes.push_back('z');
       return WithCopy(bytes, 65536, 12);
     }(),
     ""},
    {"DynamicBlockWithOneDistanceCodeOfOneBit",
     [](BitWriter& out) {
       const DynamicHeader header = SmallHeader({1});
       DynamicBlockHeader(out, true, header);
       const std::vector<Code> literals = CanonicalCodes(header.literalLengths);
       PutSymbol(out, literals, 'a');
       PutSymbol(out, literals, 257);
       out.PutCode(0, 1);  // distance code 0: 1
       PutSymbol(out, literals, 256);
     },
     4, Text("aaaa"), ""},
    {"DynamicBlockOfLiteralsWithNoDistanceCodes",
     [](BitWriter& out) {
       const DynamicHeader header = SmallHeader({0});
       DynamicBlockHeader(out, true, header);
       const std::vector<Code> literals = CanonicalCodes(header.literalLengths);
       PutSymbol(out, literals, 'a');
       PutSymbol(out, literals, 'a');
       PutSymbol(out, literals, 256);
     },
     2, Text("aa"), ""},
    {"DynamicBlockRepeatingALength",
     [](BitWriter& out) {
       // 'a' to 'd' in three bits each (3, then 16: 3 more times), the end
       // code and 257 in two.
       DynamicHeader header{Lengths(258, {{'a', 3}, {'b', 3}, {'c', 3}, {'d', 3}, {256, 2}, {257, 2}}), {1}, {}, {}};
       header.lengthSymbols = {{18, 86, 7}, {3}, {16, 0, 2}, {18, 127, 7}, {18, 6, 7}, {2}, {2}, {1}};
       DynamicBlockHeader(out, true, header);
       const std::vector<Code> literals = CanonicalCodes(header.literalLengths);
       for (int symbol : {int{'a'}, int{'b'}, int{'c'}, int{'d'}, 257}) PutSymbol(out, literals, symbol);
       out.PutCode(0, 1);
       PutSymbol(out, literals, 256);
     },
     7, Text("abcdddd"), ""},
    {"DynamicBlockWithDistanceCodes30And31",
     [](BitWriter& out) {
       StoredBlock(out, false, Pattern(60000));
       // Distance codes 30 and 31 in one bit each. The zeros run as 18 (11
       // + 7 bits); the last run goes on from the unused literal 258 into
       // the 30 unused distance codes.
       DynamicHeader header{Lengths(259, {{'a', 1}, {256, 2}, {257, 2}}), Lengths(32, {{30, 1}, {31, 1}}), {}, {}};
       header.lengthSymbols = {{18, 86, 7}, {1}, {18, 127, 7}, {18, 9, 7}, {2}, {2}, {18, 20, 7}, {1}, {1}};
       DynamicBlockHeader(out, true, header);
       const std::vector<Code> literals = CanonicalCodes(header.literalLengths);
       PutSymbol(out, literals, 257);
       out.PutCode(0, 1);  // code 30: 32769 + 5
       out.Put(5, 14);
       PutSymbol(out, literals, 257);
       out.PutCode(1, 1);  // code 31: 49153 + 7
       out.Put(7, 14);
       PutSymbol(out, literals, 256);
     },
     60006, WithCopy(WithCopy(Pattern(60000), 32774, 3), 49160, 3), ""},
};
INSTANTIATE_TEST_SUITE_P(Decoded, Inflate64StreamTest, testing::ValuesIn(Decoded),
                         [](const auto& info) { return std::string(info.param.name); });

const std::string EndsEarly = "the packed bytes end early";
const std::string PastSize = "the output would pass the member's size";
const std::string TooManyCodes = "more codes than the code lengths allow";
const std::string CodesUnused = "code lengths that leave codes unused";
const std::string NotInTable = "a code that is not in the table";

// The start of a last fixed block: 'a'.
void FixedA(BitWriter& out) {
  BlockHeader(out, true, 1);
  FixedSymbol(out, 'a');
}

// A small dynamic block whose header is as given and whose data is 'a'.
std::function<void(BitWriter&)> DynamicA(DynamicHeader header) {
  return [header](BitWriter& out) {
    DynamicBlockHeader(out, true, header);
    const std::vector<Code> literals = CanonicalCodes(header.literalLengths);
    PutSymbol(out, literals, 'a');
    PutSymbol(out, literals, 256);
  };
}

DynamicHeader WithSymbols(DynamicHeader header, std::vector<LengthSymbol> symbols) {
  header.lengthSymbols = std::move(symbols);
  return header;
}

DynamicHeader WithCodeLengthCode(DynamicHeader header, int bits) {
  header.codeLengthLengths.assign(19, bits);
  return header;
}

const std::vector<StreamCase> Damaged = {
    {"NoBytes", [](BitWriter&) {}, 0, {}, EndsEarly},
    {"ReservedBlockType", [](BitWriter& out) { BlockHeader(out, true, 3); }, 0, {}, "a block of the reserved type 3"},
    {"StoredLengthCheckFails",
     [](BitWriter& out) { StoredBlock(out, true, Text("abc"), 0x1234); },
     3,
     {},
     "a stored block whose length check fails"},
    {"StoredBlockCutShort",
     [](BitWriter& out) {
       BlockHeader(out, true, 0);
       out.ToByte();
       out.Put(10, 16);
       out.Put(~10u & 0xffff, 16);
       for (std::uint8_t byte : Text("abcde")) out.PutByte(byte);
     },
     10,
     {},
     EndsEarly},
    {"StoredHeaderCutShort",
     [](BitWriter& out) {
       BlockHeader(out, true, 0);
       out.ToByte();
       out.Put(10, 16);
     },
     10,
     {},
     EndsEarly},
    {"StoredBlockPastTheSize", [](BitWriter& out) { StoredBlock(out, true, Text("abc")); }, 2, {}, PastSize},
    {"SizeLargerThanTheStream",
     [](BitWriter& out) { StoredBlock(out, true, Text("abc")); },
     4,
     {},
     "the stream ends short of the member's size"},
    {"SizeBeyondWhatThePackedBytesHold",
     [](BitWriter& out) { StoredBlock(out, true, Text("abc")); },
     100000000,
     {},
     "the packed bytes are too few for the member's size"},
    {"NoLastBlock", [](BitWriter& out) { StoredBlock(out, false, Text("ab")); }, 2, {}, EndsEarly},
    {"FixedBlockWithNoEndCode", FixedA, 1, {}, EndsEarly},
    {"LiteralPastTheSize",
     [](BitWriter& out) {
       FixedA(out);
       FixedSymbol(out, 256);
     },
     0,
     {},
     PastSize},
    {"CopyPastTheSize",
     [](BitWriter& out) {
       FixedA(out);
       FixedCopy(out, {257, 0, 0, 0, 0, 0});
       FixedSymbol(out, 256);
     },
     3,
     {},
     PastSize},
    {"Length285PastTheSize",
     [](BitWriter& out) {
       FixedA(out);
       FixedCopy(out, {285, 0xffff, 16, 0, 0, 0});
       FixedSymbol(out, 256);
     },
     65538,
     {},
     PastSize},
    {"LengthExtraBitsCutShort",
     [](BitWriter& out) {
       FixedA(out);
       FixedSymbol(out, 285);
       out.Put(0, 9);
     },
     100,
     {},
     EndsEarly},
    {"DistanceBeforeTheStart",
     [](BitWriter& out) {
       FixedA(out);
       FixedCopy(out, {257, 0, 0, 1, 0, 0});  // 2 back, after 1 byte
       FixedSymbol(out, 256);
     },
     4,
     {},
     "a distance before the start of the member"},
    {"DistanceCode31BeforeTheStart",
     [](BitWriter& out) {
       StoredBlock(out, false, Pattern(60000));
       BlockHeader(out, true, 1);
       FixedCopy(out, {257, 0, 0, 31, 10848, 14});  // 60001 back
       FixedSymbol(out, 256);
     },
     60003,
     {},
     "a distance before the start of the member"},
    {"LengthCode286",
     [](BitWriter& out) {
       FixedA(out);
       FixedSymbol(out, 286);
       FixedDistance(out, 0);
     },
     4,
     {},
     "a length code past the table"},
    {"LengthCode287",
     [](BitWriter& out) {
       FixedA(out);
       FixedSymbol(out, 287);
       FixedDistance(out, 0);
     },
     4,
     {},
     "a length code past the table"},
    {"OverSubscribedLiterals",
     DynamicA({Lengths(258, {{'a', 1}, {256, 1}, {257, 2}}), {1}, {}, {}}),
     1,
     {},
     TooManyCodes},
    {"IncompleteLiterals", DynamicA({Lengths(258, {{'a', 1}, {256, 2}}), {1}, {}, {}}), 1, {}, CodesUnused},
    {"TwoDistanceCodesLeavingOneUnused", DynamicA(SmallHeader({1, 2})), 1, {}, CodesUnused},
    {"OneDistanceCodeOfTwoBits", DynamicA(SmallHeader({2})), 1, {}, CodesUnused},
    {"OverSubscribedDistances", DynamicA(SmallHeader({1, 1, 1})), 1, {}, TooManyCodes},
    {"OverSubscribedCodeLengthCode", DynamicA(WithCodeLengthCode(SmallHeader({1}), 4)), 1, {}, TooManyCodes},
    {"IncompleteCodeLengthCode", DynamicA(WithCodeLengthCode(SmallHeader({1}), 5)), 1, {}, CodesUnused},
    {"NoEndOfBlockCode",
     DynamicA({Lengths(258, {{'a', 1}, {257, 1}}), {1}, {}, {}}),
     1,
     {},
     "a block with no end-of-block code"},
    {"MoreLengthCodesThanThereAre",
     DynamicA({Lengths(287, {{'a', 1}, {256, 2}, {257, 2}}), {1}, {}, {}}),
     1,
     {},
     "more length codes than there are"},
    {"RepeatWithNoLengthBefore",
     DynamicA(WithSymbols(SmallHeader({1}), {{16, 0, 2}})),
     1,
     {},
     "a repeat with no length before it"},
    {"RepeatPastTheLastLength",
     DynamicA(WithSymbols(SmallHeader({1}), {{18, 86, 7}, {1}, {18, 127, 7}, {18, 9, 7}, {2}, {2}, {18, 0, 7}})),
     1,
     {},
     "a repeat past the last code length"},
    {"HeaderCutShort",
     [](BitWriter& out) {
       BlockHeader(out, true, 2);
       out.Put(1, 5);
     },
     1,
     {},
     EndsEarly},
    {"CopyWithNoDistanceCodes",
     [](BitWriter& out) {
       const DynamicHeader header = SmallHeader({0});
       DynamicBlockHeader(out, true, header);
       const std::vector<Code> literals = CanonicalCodes(header.literalLengths);
       PutSymbol(out, literals, 'a');
       PutSymbol(out, literals, 257);
       out.Put(0, 16);
     },
     4,
     {},
     NotInTable},
    {"TheUnusedDistanceCode",
     [](BitWriter& out) {
       const DynamicHeader header = SmallHeader({1});
       DynamicBlockHeader(out, true, header);
       const std::vector<Code> literals = CanonicalCodes(header.literalLengths);
       PutSymbol(out, literals, 'a');
       PutSymbol(out, literals, 257);
       out.PutCode(1, 1);  // only 0 is a code
       out.Put(0, 16);
     },
     4,
     {},
     NotInTable},
};
INSTANTIATE_TEST_SUITE_P(Damaged, Inflate64StreamTest, testing::ValuesIn(Damaged),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qbbs

#include "board/record_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace qbbs {
namespace {

struct Sample {
  std::int16_t signedWord = 0;
  std::uint16_t unsignedWord = 0;
  std::int32_t longWord = 0;
  CountedString<3> text;
  SecurityBlock security;
  std::array<std::int16_t, 2> pair{};
};

template <class Visitor>
constexpr void Layout(Visitor& v, Sample& s) {
  v.Field("signedWord", s.signedWord);
  v.Field("unsignedWord", s.unsignedWord);
  v.Field("longWord", s.longWord);
  v.Skip(1);
  v.Field("text", s.text);
  v.Field("security", s.security);
  v.Field("pair", s.pair);
}
static_assert(LayoutSize<Sample>() == 2 + 2 + 4 + 1 + 4 + 6 + 4);

TEST(DecodeRecord, ReadsLittleEndianFieldsWithTheirSignedness) {
  std::vector<std::uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0xEE,
                                     2,    'a',  'b',  'c',  0x64, 0x00, 3,    0,    0,
                                     0x80, 0x34, 0x12, 0xFE, 0xFF};
  Sample s = DecodeRecord<Sample>(bytes);
  EXPECT_EQ(s.signedWord, -1);
  EXPECT_EQ(s.unsignedWord, 65535);
  EXPECT_EQ(s.longWord, INT32_MIN);
  EXPECT_EQ(s.text.Text(), "ab");
  EXPECT_EQ(s.security.level, 100);
  EXPECT_EQ(s.security.flagsA, 3);
  EXPECT_EQ(s.security.flagsD, 0x80);
  EXPECT_EQ(s.pair[0], 0x1234);
  EXPECT_EQ(s.pair[1], -2);
}

TEST(DecodeRecord, CutsALengthByteAboveTheCapacity) {
  std::vector<std::uint8_t> bytes(23, 0);
  bytes[9] = 200;  // damaged length byte
  bytes[10] = 'x';
  bytes[11] = 'y';
  bytes[12] = 'z';
  bytes[13] = 'W';  // first byte of the next field
  EXPECT_EQ(DecodeRecord<Sample>(bytes).text.Text(), "xyz");
}

// Decoding from fewer bytes than the layout is a programming error, caught
// by an assertion (compiled in for this test in every build type).
#ifdef NDEBUG
#error "the record layout's assertions are checked here: compile this file without NDEBUG"
#endif
TEST(DecodeRecordDeathTest, StopsAtTooFewBytes) {
  std::vector<std::uint8_t> bytes(22, 0);
  EXPECT_DEATH(DecodeRecord<Sample>(bytes), "all of its bytes");
}

// Each field's offset is the sum of the stored sizes before it.
static_assert(LayoutOffset<Sample>("signedWord") == 0);
static_assert(LayoutOffset<Sample>("longWord") == 4);
static_assert(LayoutOffset<Sample>("text") == 9);  // after the skipped byte
static_assert(LayoutOffset<Sample>("security") == 13);
static_assert(LayoutOffset<Sample>("pair") == 19);

}  // namespace
}  // namespace qbbs

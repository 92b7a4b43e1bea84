#include "board/record_layout.h"

#include <vector>

#include <gtest/gtest.h>

#include "board/msg_area_record.h"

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
  std::vector<std::uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0xEE, 2,    'a', 'b',
                                     'c',  0x64, 0x00, 3,    0,    0,    0x80, 0x34, 0x12, 0xFE, 0xFF};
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

// The shared types list their own bytes, so their sizes are measured too.
static_assert(LayoutSize<SecurityBlock>() == 6);
static_assert(LayoutOffset<SecurityBlock>("flagsA") == 2);
static_assert(LayoutOffset<SecurityBlock>("flagsD") == 5);
static_assert(LayoutSize<CountedString<3>>() == 4);
static_assert(LayoutOffset<CountedString<3>>("chars") == 1);

// A field of a nested layout is reached by its path, and its offset counts
// from the start of the outer record.
static_assert(LayoutOffset<Sample>("text.length") == 9);
static_assert(LayoutOffset<Sample>("text.chars") == 10);
static_assert(LayoutOffset<Sample>("security.level") == 13);
static_assert(LayoutOffset<Sample>("security.flagsC") == 17);

// A layout of the test's own, with a gap, nested in a record and kept in an
// array: each copy takes the size its layout measures.
struct Reading {
  std::uint8_t kind = 0;
  std::int16_t value = 0;
};

template <class Visitor>
constexpr void Layout(Visitor& v, Reading& r) {
  v.Field("kind", r.kind);
  v.Skip(1);
  v.Field("value", r.value);
}

struct Log {
  std::uint8_t count = 0;
  std::array<Reading, 2> readings{};
  Reading last;
  std::uint8_t end = 0;
};

template <class Visitor>
constexpr void Layout(Visitor& v, Log& r) {
  v.Field("count", r.count);
  v.Field("readings", r.readings);
  v.Field("last", r.last);
  v.Field("end", r.end);
}
static_assert(LayoutSize<Reading>() == 4);
static_assert(LayoutSize<Log>() == 1 + 2 * 4 + 4 + 1);
static_assert(LayoutOffset<Log>("readings") == 1);
static_assert(LayoutOffset<Log>("last") == 9);
static_assert(LayoutOffset<Log>("last.value") == 11);
static_assert(LayoutOffset<Log>("end") == 13);

TEST(DecodeRecord, ReadsNestedLayoutsAndArraysOfThem) {
  const std::vector<std::uint8_t> bytes = {3, 1, 0xEE, 0x02, 0x01, 2, 0xEE, 0xFF, 0xFF, 7, 0xEE, 0x10, 0x00, 9};
  const Log log = DecodeRecord<Log>(bytes);
  EXPECT_EQ(log.count, 3);
  EXPECT_EQ(log.readings[0].kind, 1);
  EXPECT_EQ(log.readings[0].value, 0x0102);
  EXPECT_EQ(log.readings[1].kind, 2);
  EXPECT_EQ(log.readings[1].value, -1);
  EXPECT_EQ(log.last.kind, 7);
  EXPECT_EQ(log.last.value, 16);
  EXPECT_EQ(log.end, 9);
}

// The four blocks of a message area, kept in an array, take six bytes each:
// the level at +0, flag sets A to D at +2 to +5; flag set D of the fourth
// block is record byte 135.
TEST(DecodeRecord, ReadsTheArrayOfBlocksOfAMessageArea) {
  std::vector<std::uint8_t> bytes(MsgAreaRecordSize, 0);
  bytes[112] = 10;
  bytes[114] = 0x01;
  bytes[124] = 0xFF;
  bytes[125] = 0xFF;
  bytes[129] = 0x40;
  bytes[135] = 0x80;
  const MsgAreaRecord record = DecodeRecord<MsgAreaRecord>(bytes);
  EXPECT_EQ(record.security[0].level, 10);
  EXPECT_EQ(record.security[0].flagsA, 0x01);
  EXPECT_EQ(record.security[2].level, 65535);
  EXPECT_EQ(record.security[2].flagsD, 0x40);
  EXPECT_EQ(record.security[3].flagsD, 0x80);
  EXPECT_EQ(record.security[3].level, 0);
}

}  // namespace
}  // namespace qbbs

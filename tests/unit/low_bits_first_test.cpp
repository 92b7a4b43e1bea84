#include "qbbsconf/archive/methods/low_bits_first.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace qbbs {
namespace {

// 0xb5 = 1011 0101, 0x3c = 0011 1100: read lowest bit first.
TEST(LowBitsFirst, ReadsEachBytesLowestBitFirstAcrossBytes) {
  const std::vector<std::uint8_t> bytes = {0xb5, 0x3c};
  LowBitsFirst in(bytes);
  std::uint32_t value = 0;
  ASSERT_TRUE(in.Read(3, value));
  EXPECT_EQ(value, 0x5u);  // 101
  ASSERT_TRUE(in.Read(9, value));
  EXPECT_EQ(value, 0x196u);  // 1100 10110: the 4 low bits of 0x3c above the 5 high of 0xb5
  ASSERT_TRUE(in.Read(4, value));
  EXPECT_EQ(value, 0x3u);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_FALSE(in.Read(1, value));
}

TEST(LowBitsFirst, ARequestPastTheEndReadsNothing) {
  const std::vector<std::uint8_t> bytes = {0xff};
  LowBitsFirst in(bytes);
  std::uint32_t value = 7;
  EXPECT_FALSE(in.Read(9, value));
  EXPECT_EQ(value, 7u);
  ASSERT_TRUE(in.Read(8, value));
  EXPECT_EQ(value, 0xffu);
}

TEST(LowBitsFirst, PeekShowsHowManyBitsAreRealAndToByteSkipsTheRest) {
  const std::vector<std::uint8_t> bytes = {0x81, 0x02, 0x7f};
  LowBitsFirst in(bytes);
  int available = 0;
  EXPECT_EQ(in.Peek(4, available), 0x1u);
  EXPECT_EQ(available, 4);
  in.Skip(1);
  in.ToByte();
  EXPECT_EQ(in.BytesLeft(), 2u);
  std::uint32_t value = 0;
  ASSERT_TRUE(in.Read(8, value));
  EXPECT_EQ(value, 0x02u);
  EXPECT_EQ(in.Peek(12, available), 0x7fu);
  EXPECT_EQ(available, 8);
}

}  // namespace
}  // namespace qbbs

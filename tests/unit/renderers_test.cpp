#include "common/renderers.h"

#include <gtest/gtest.h>

namespace qbbs {
namespace {

struct ByteCase {
  unsigned value;
  const char* text;
};

TEST(YesNoText, ShowsBooleanBytesInThreeColumns) {
  for (const ByteCase& c :
       std::initializer_list<ByteCase>{{0, "No "}, {1, "Yes"}, {2, "2  "}, {17, "17 "}, {255, "255"}}) {
    EXPECT_EQ(YesNoText(static_cast<std::uint8_t>(c.value)), c.text) << c.value;
  }
}

TEST(FlagBitsText, ShowsFlagOneFirst) {
  for (const ByteCase& c : std::initializer_list<ByteCase>{{0, "--------"},
                                                           {1, "X-------"},
                                                           {5, "X-X-----"},
                                                           {128, "-------X"},
                                                           {255, "XXXXXXXX"},
                                                           {0x5A, "-X-XX-X-"}}) {
    EXPECT_EQ(FlagBitsText(static_cast<std::uint8_t>(c.value)), c.text) << c.value;
  }
}

TEST(UpperCased, ChangesOnlyAToZ) {
  EXPECT_EQ(UpperCased("c:\\qbbs\\msgcfg.dat"), "C:\\QBBS\\MSGCFG.DAT");
  EXPECT_EQ(UpperCased("/home/ada/bbs-1/eventcfg.dat"), "/HOME/ADA/BBS-1/EVENTCFG.DAT");
  // Code page 437 letters such as 0x84 (a umlaut) keep their bytes.
  EXPECT_EQ(UpperCased("\x84z{`@["), "\x84Z{`@[");
  EXPECT_EQ(UpperCased(""), "");
}

TEST(Justified, PadsToTheWidthAndNeverCuts) {
  EXPECT_EQ(RightJustified(7, 3), "  7");
  EXPECT_EQ(RightJustified(-1, 5), "   -1");
  EXPECT_EQ(RightJustified(123456, 5), "123456");
  EXPECT_EQ(RightJustified("Yes", 10), "       Yes");
  EXPECT_EQ(LeftJustified("2", 3), "2  ");
  EXPECT_EQ(LeftJustified("1000", 3), "1000");
}

TEST(Justified, ATextLongerThanAShortTextIsCutAtItsCapacity) {
  const std::string overlong(ShortText::Capacity + 50, 'x');
  EXPECT_EQ(RightJustified(overlong, 3), std::string(ShortText::Capacity, 'x'));
  EXPECT_EQ(LeftJustified(std::string(ShortText::Capacity - 1, 'y'), ShortText::Capacity + 9),
            std::string(ShortText::Capacity - 1, 'y') + " ");
}

}  // namespace
}  // namespace qbbs

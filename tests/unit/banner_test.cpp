#include "common/banner.h"

#include <gtest/gtest.h>

#include "common/text_stream.h"

namespace qbbs {
namespace {

const std::string Left = "\xDB\xB0\xDB\xB0";
const std::string Right = "\xB0\xDB\xB0\xDB";

TEST(BannerBlocks, HaveTheirBytesAndWidths) {
  EXPECT_EQ(SolidRow(), "   " + std::string(73, '\xDB'));
  EXPECT_EQ(ShadedRow(), "   " + std::string(73, '\xB0'));
  EXPECT_EQ(RuleLine(), std::string(9, ' ') + std::string(59, '-'));
  EXPECT_EQ(RuleLine(7).size(), 66u);
  EXPECT_EQ(VersionLine(), std::string(24, ' ') + Left + "   Version 1.00   " + Right);
  EXPECT_EQ(CopyrightLine(8), std::string(8, ' ') + std::string(CopyrightNotice));
}

TEST(BannerBlocks, TitleLineFramesTheTitle) {
  std::string title = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";
  std::string line(TitleLine(14, title));
  EXPECT_EQ(line, std::string(14, ' ') + Left + "   " + title + "   " + Right + "  ");
  EXPECT_EQ(line.size(), 67u);
  EXPECT_EQ(TitleLine(12, title).size(), 65u);
}

TEST(WriteScreenBanner, WritesTheBannerLinesInOrder) {
  TextStream console;
  WriteScreenBanner(console, {"TITLE", 13, 3});
  std::string expected;
  auto line = [&](std::string_view text) { expected.append(text).append("\r\n"); };
  line("");
  line(SolidRow());
  line(ShadedRow());
  for (int i = 0; i < 3; ++i) line("");
  line(TitleLine(13, "TITLE"));
  line("");
  line("");
  line(CopyrightLine(10));
  line(RuleLine(9));
  line("");
  line("");
  line(VersionLine());
  for (int i = 0; i < 4; ++i) line("");
  line(SolidRow());
  line(ShadedRow());
  line("");
  line("");
  EXPECT_EQ(console.Held(), expected);
}

}  // namespace
}  // namespace qbbs

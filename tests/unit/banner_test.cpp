#include "common/banner.h"

#include <string>
#include <vector>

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
  EXPECT_EQ(CopyrightLine(8), std::string(8, ' ') + "Copyright (C) 2026 The Config Dump Tools Authors");
}

TEST(BannerBlocks, TitleLineFramesTheTitle) {
  std::string title = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";
  std::string line(TitleLine(14, title));
  EXPECT_EQ(line, std::string(14, ' ') + Left + "   " + title + "   " + Right + "  ");
  EXPECT_EQ(line.size(), 67u);
  EXPECT_EQ(TitleLine(12, title).size(), 65u);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct ScreenBannerCase {
  ScreenBannerLayout layout;
  std::string expected;
};

// The whole banner, line by line: the blocks, their indents and the empty
// lines between them. Programs differ only in the title line and in the
// empty lines above it.
std::string ScreenBanner(std::size_t emptyLinesBeforeTitle, const std::string& titleLine) {
  const std::string solid = "   " + std::string(73, '\xDB');
  const std::string shaded = "   " + std::string(73, '\xB0');
  std::vector<std::string> lines = {"", solid, shaded};
  lines.insert(lines.end(), emptyLinesBeforeTitle, "");
  lines.insert(lines.end(), {titleLine, "", "", "          Copyright (C) 2026 The Config Dump Tools Authors",
                             "         " + std::string(59, '-'), "", "",
                             "                        \xDB\xB0\xDB\xB0   Version 1.00   \xB0\xDB\xB0\xDB", "", "", "",
                             "", solid, shaded, "", ""});
  return Lines(lines);
}

const ScreenBannerCase ScreenBannerCases[] = {
    {{"TITLE", 13, 3}, ScreenBanner(3, "             \xDB\xB0\xDB\xB0   TITLE   \xB0\xDB\xB0\xDB  ")},
    {{"CONFDUMP  -  CONFIG 2.75 OUTPUT CREATER", 12, 2},
     ScreenBanner(2, "            \xDB\xB0\xDB\xB0   CONFDUMP  -  CONFIG 2.75 OUTPUT CREATER   \xB0\xDB\xB0\xDB  ")},
};

TEST(WriteScreenBanner, WritesTheBannerLinesInOrder) {
  for (const ScreenBannerCase& c : ScreenBannerCases) {
    SCOPED_TRACE(std::string(c.layout.title));
    TextStream console;
    WriteScreenBanner(console, c.layout);
    EXPECT_EQ(console.Held(), c.expected);
  }
}

}  // namespace
}  // namespace qbbs

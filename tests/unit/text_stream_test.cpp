#include "text_stream.h"

#include <gtest/gtest.h>

namespace qbbs {
namespace {

const std::string Blocks = "  \xDB\xB0x\xB0\xDB";

TEST(BannerLine, ShowsTheBlocksAsUnicodeOnlyWhereAsked) {
  TextStream asHeld;
  asHeld.BannerLine(Blocks);
  EXPECT_EQ(asHeld.Held(), Blocks + "\r\n");

  TextStream utf8;
  utf8.ShowBlocksAsUnicode(true);
  utf8.BannerLine(Blocks);
  EXPECT_EQ(utf8.Held(), "  \xE2\x96\x88\xE2\x96\x91x\xE2\x96\x91\xE2\x96\x88\r\n");
}

TEST(BannerLine, OtherTextOnAUnicodeStreamKeepsItsBytes) {
  TextStream utf8;
  utf8.ShowBlocksAsUnicode(true);
  utf8.Line(Blocks);   // stored texts and paths
  utf8.Write(Blocks);
  EXPECT_EQ(utf8.Held(), Blocks + "\r\n" + Blocks);
}

}  // namespace
}  // namespace qbbs

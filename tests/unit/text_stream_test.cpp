#include "common/text_stream.h"

#include <gtest/gtest.h>

#include "tests/support/unicode_blocks.h"

namespace qbbs {
namespace {

using test::FullBlockUtf8;
using test::LightShadeUtf8;

const std::string Blocks = "  \xDB\xB0x\xB0\xDB";

TEST(BannerLine, ShowsTheBlocksAsUnicodeOnlyWhereAsked) {
  TextStream asHeld;
  asHeld.BannerLine(Blocks);
  EXPECT_EQ(asHeld.Held(), Blocks + "\r\n");

  TextStream utf8;
  utf8.ShowBlocksAsUnicode(true);
  utf8.BannerLine(Blocks);
  EXPECT_EQ(utf8.Held(), "  " + FullBlockUtf8 + LightShadeUtf8 + "x" + LightShadeUtf8 + FullBlockUtf8 + "\r\n");
}

TEST(BannerLine, OtherTextOnAUnicodeStreamKeepsItsBytes) {
  TextStream utf8;
  utf8.ShowBlocksAsUnicode(true);
  utf8.Line(Blocks);  // stored texts and paths
  utf8.Write(Blocks);
  EXPECT_EQ(utf8.Held(), Blocks + "\r\n" + Blocks);
}

}  // namespace
}  // namespace qbbs

#include "qbbsconf/document/cp437.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define QBBS_HAVE_ICONV 1
#endif

namespace qbbs::cp437 {
namespace {

// The characters of a UTF-8 text: its bytes other than continuation bytes.
std::size_t CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; }));
}

TEST(Cp437, LettersAndBlocksBecomeTheirUnicodeCharacters) {
  struct Case {
    std::string byte;
    std::string utf8;
  };
  const Case cases[] = {
      {"\x84", "\xC3\xA4"},      // a diaeresis
      {"\x81", "\xC3\xBC"},      // u diaeresis
      {"\x9C", "\xC2\xA3"},      // pound sign
      {"\xB0", "\xE2\x96\x91"},  // light shade, the banner's shaded block
      {"\xDB", "\xE2\x96\x88"},  // full block
      {"\xFF", "\xC2\xA0"},      // no-break space
      {"\x04", "\x04"},          // the control codes stay control codes
      {std::string(1, '\0'), std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(c.byte), c.utf8) << "byte " << (static_cast<int>(c.byte[0]) & 0xFF);
    const Encoded back = FromUtf8(c.utf8);
    EXPECT_FALSE(back.failure);
    EXPECT_EQ(back.bytes, c.byte);
  }
}

TEST(Cp437, EveryByteHasItsOwnCharacterAndComesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string text = ToUtf8(all);
  EXPECT_EQ(CharacterCount(text), 256u);
  std::set<std::string> characters;
  for (int b = 0; b < 256; ++b) characters.insert(ToUtf8(std::string(1, static_cast<char>(b))));
  EXPECT_EQ(characters.size(), 256u);
  const Encoded back = FromUtf8(text);
  EXPECT_FALSE(back.failure);
  EXPECT_EQ(back.bytes, all);
}

TEST(Cp437, NamesTheFirstCharacterItCannotHold) {
  const Encoded euro = FromUtf8("Caf\xE2\x82\xAC \xF0\x9F\x98\x80");
  ASSERT_TRUE(euro.failure);
  EXPECT_EQ(euro.failure->codePoint, U'\u20AC');
  EXPECT_EQ(euro.failure->position, 4u);
  const Encoded emoji = FromUtf8("\xC3\xA4\xF0\x9F\x98\x80");
  ASSERT_TRUE(emoji.failure);
  EXPECT_EQ(emoji.failure->codePoint, U'\U0001F600');
  EXPECT_EQ(emoji.failure->position, 2u);
}

TEST(Cp437, CodePointsOutsideTheCodePageAreRefusedNextToTheOnesItHolds) {
  struct Case {
    const char* utf8;
    char32_t codePoint;
  };
  // U+0080 and U+00FF sit just past ASCII and beside characters the code page
  // does hold (U+00FF is byte 0x98); U+2580 and U+25A0 border the block range.
  const Case cases[] = {
      {"\xC2\x80", U'\u0080'},     {"\xC2\x9F", U'\u009F'},     {"\xC3\x80", U'\u00C0'},
      {"\xE2\x96\x81", U'\u2581'}, {"\xE2\x96\xA1", U'\u25A1'},
  };
  for (const Case& c : cases) {
    const Encoded encoded = FromUtf8(c.utf8);
    ASSERT_TRUE(encoded.failure) << "U+" << std::hex << static_cast<unsigned>(c.codePoint);
    EXPECT_EQ(encoded.failure->codePoint, c.codePoint);
  }
}

#ifdef QBBS_HAVE_ICONV
// The system's own code page 437 table (the C library's iconv) is the
// reference for the upper half, so a slip in ours cannot be copied into the
// test.
std::string SystemUtf8Of(unsigned char byte) {
  iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inAt = in;
  char* outAt = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  const std::size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) return {};
  return std::string(out, outAt);
}
#endif

TEST(Cp437, EveryByteFrom128To255IsTheCharacterTheSystemTableGives) {
#ifdef QBBS_HAVE_ICONV
  if (SystemUtf8Of(0x80).empty()) GTEST_SKIP() << "the C library has no CP437 converter";
  for (int b = 128; b < 256; ++b) {
    const std::string expected = SystemUtf8Of(static_cast<unsigned char>(b));
    ASSERT_FALSE(expected.empty()) << "byte " << b;
    EXPECT_EQ(ToUtf8(std::string(1, static_cast<char>(b))), expected) << "byte " << b;
    const Encoded back = FromUtf8(expected);
    EXPECT_FALSE(back.failure) << "byte " << b;
    EXPECT_EQ(back.bytes, std::string(1, static_cast<char>(b))) << "byte " << b;
  }
#else
  GTEST_SKIP() << "this C library has no iconv to compare with";
#endif
}

}  // namespace
}  // namespace qbbs::cp437

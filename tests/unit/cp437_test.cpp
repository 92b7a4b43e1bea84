#include "qbbsconf/cp437.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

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

}  // namespace
}  // namespace qbbs::cp437

#include "qbbsconf/shown_text.h"

#include <string>

#include <gtest/gtest.h>

namespace qbbs {
namespace {

using namespace std::string_literals;

// Control characters (C0, DEL and C1) are escaped as \u00XX, every byte
// that is no part of UTF-8 (RFC 3629: no overlong form, no UTF-16
// surrogate, nothing past U+10FFFF) as \xXX; all else is kept.
TEST(Shown, ControlCharactersAndBytesOutsideUtf8AreEscapedAndAllElseIsKept) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"printable ASCII", "C:\\QBBS\\ ~a{}\"", "C:\\QBBS\\ ~a{}\""},
      {"ESC", "\x1b[7mX", "\\u001b[7mX"},
      {"NUL and the last C0 control", "a\0b\x1f"s, "a\\u0000b\\u001f"},
      {"a line end and a tab", "a\nb\tc", "a\\u000ab\\u0009c"},
      {"DEL",
       "a\x7f"
       "b",
       "a\\u007fb"},
      {"the first C1 control", "\xc2\x80", "\\u0080"},
      {"CSI, the C1 control a terminal takes for ESC [",
       "\xc2\x9b"
       "2J",
       "\\u009b2J"},
      {"the last C1 control", "\xc2\x9f", "\\u009f"},
      {"the no-break space after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
      {"letters of two, three and four bytes", "B\xc3\xa4ren \xe2\x82\xac \xf0\x9f\x98\x80",
       "B\xc3\xa4ren \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"U+D7FF, below the surrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"},
      {"the first high surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"the last low surrogate", "\xed\xbf\xbf", "\\xed\\xbf\\xbf"},
      {"U+E000, above the surrogates", "\xee\x80\x80", "\xee\x80\x80"},
      {"an overlong ESC", "\xc0\x9b", "\\xc0\\x9b"},
      {"an overlong slash of three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"an overlong slash of four bytes", "\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf"},
      {"U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a lead byte no sequence has", "\xf5\x80", "\\xf5\\x80"},
      {"a continuation byte alone",
       "a\x80"
       "b",
       "a\\x80b"},
      {"a sequence cut short", "a\xe2\x82", "a\\xe2\\x82"},
      {"a sequence cut short by ESC", "\xe2\x1b", "\\xe2\\u001b"},
      {"a code page 437 byte", "B\x84ren", "B\\x84ren"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.text), c.shown) << c.what;
}

}  // namespace
}  // namespace qbbs

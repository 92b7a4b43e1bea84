// The formats qbbsconf names by their signature and does not read: each is
// told from the first bytes its tools write, and a file that only starts
// like one (a script, a text, a board file) is none.
#include "qbbsconf/archive/unread_formats.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"

namespace qbbs {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct SignatureCase {
  const char* what;
  Bytes head;
  std::optional<std::string> format;
};

// The headers as the formats' descriptions lay them out, with the fields
// after the signature filled in as their tools fill them.
std::vector<SignatureCase> SignatureCases() {
  using namespace std::string_literals;
  return {
      {"a WIM image's header", BytesOf("MSWIM\0\0\0\xd0\0\0\0\0\x0d\1\0"s), "WIM"},
      {"a xar header: size 28, version 1", BytesOf("xar!\0\x1c\0\1\0\0\0\0\0\0\x01\x2c"s), "xar"},
      {"an ar archive", BytesOf("!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n"s), "ar"},
      {"a thin ar archive", BytesOf("!<thin>\n/               "s), "ar"},
      {"GNU sharutils' shell archive",
       BytesOf("#!/bin/sh\n# This is a shell archive (produced by GNU sharutils 4.15.2).\n# To extract the files"s),
       "shar"},
      {"an older shell archive, its words on the third line",
       BytesOf("#! /bin/sh\n#\n# This is a shell archive.  Remove anything before this line, then unpack\n"s), "shar"},
      {"an lzop file", BytesOf("\x89LZO\0\r\n\x1a\n\x10\x40\x20\xa0"s), "lzop"},
      {"an LZ4 frame", BytesOf("\x04\x22\x4d\x18\x64\x40\xa7"s), "LZ4"},
      {"an LZ4 stream of the legacy format", BytesOf("\x02\x21\x4c\x18\0\0\0\0"s), "LZ4"},
      {"an lrzip file, version 0.6", BytesOf("LRZI\0\x06\0\0\0\0"s), "lrzip"},
      {"an ACE archive's main header", BytesOf("\x31\x12\x1f\0\0\0\x90**ACE**\x14\x14"s), "ACE"},
      {"a Zoo archive", BytesOf("ZOO 2.10 Archive.\x1a\0\0\xdc\xa7\xc4\xfd\x22\0\0\0"s), "Zoo"},
      {"a StuffIt archive", BytesOf("SIT!\0\x01\0\0\x10\0rLau\x02"s), "StuffIt"},
      {"a StuffIt 5 archive", BytesOf("StuffIt (c)1997-2001 Aladdin Systems, Inc."s), "StuffIt"},
      {"MS-DOS COMPRESS, SZDD", BytesOf("SZDD\x88\xf0\x27\x33\x41\0\x10\0\0\0"s), "MS-DOS COMPRESS (SZDD)"},
      {"MS-DOS COMPRESS, KWAJ", BytesOf("KWAJ\x88\xf0\x27\xd1\x03\0\x12\0"s), "MS-DOS COMPRESS (KWAJ)"},
      {"a shell script", BytesOf("#!/bin/sh\necho This is a shell archive, it says\n"s), std::nullopt},
      {"a text that mentions xar", BytesOf("xar! is what the format's files start with\n"s), std::nullopt},
      {"a text about a zoo", BytesOf("ZOO opening times: 9 to 5, every day of the week\n"s), std::nullopt},
      {"a WIM signature cut short", BytesOf("MSWIM\0"s), std::nullopt},
      {"a ZIP archive, which is read", BytesOf("PK\x03\x04\x14\0\0\0\x08\0"s), std::nullopt},
      {"the demo board's QUICKCFG.DAT", build::DemoConfigFile(), std::nullopt},
      {"nothing", {}, std::nullopt},
  };
}

TEST(UnreadFormats, EachFormatIsToldByItsSignatureAndNothingElseIs) {
  for (const SignatureCase& c : SignatureCases()) {
    EXPECT_EQ(UnreadFormatOf(c.head), c.format) << c.what;
    EXPECT_EQ(UnreadFormatFailure(c.head).has_value(), c.format.has_value()) << c.what;
  }
}

TEST(UnreadFormats, TheFailureSaysWhetherTheFileIsAnArchiveOrACompressedStream) {
  using namespace std::string_literals;
  EXPECT_EQ(UnreadFormatFailure(BytesOf("MSWIM\0\0\0"s)), "an archive of the WIM format, which qbbsconf does not read");
  EXPECT_EQ(UnreadFormatFailure(BytesOf("!<arch>\n"s)), "an archive of the ar format, which qbbsconf does not read");
  EXPECT_EQ(UnreadFormatFailure(BytesOf("\x89LZO\0\r\n\x1a\n"s)), "compressed with lzop, which qbbsconf does not read");
}

}  // namespace
}  // namespace qbbs

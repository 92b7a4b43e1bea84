// The formats that a build without libarchive and liblhasa (Windows)
// names by their signatures instead of reading: each told from the first
// bytes its tools write, with the reason the message gives; the formats it
// reads itself, and files that only start like one, are none.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/unread_formats.h"

namespace qbbs {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A tar header of `name`, its checksum filled in; `magic` at offset 257.
Bytes TarHeader(const std::string& name, const std::string& magic) {
  Bytes header(512, 0);
  std::copy(name.begin(), name.end(), header.begin());
  const std::string mode = "0000644", size = "00000000012";
  std::copy(mode.begin(), mode.end(), header.begin() + 100);
  std::copy(size.begin(), size.end(), header.begin() + 124);
  std::copy(magic.begin(), magic.end(), header.begin() + 257);
  unsigned sum = 8 * ' ';
  for (std::uint8_t byte : header) sum += byte;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06o", sum);
  std::copy(digits, digits + 7, header.begin() + 148);
  header[155] = ' ';
  return header;
}

// An ISO 9660 image: its primary volume descriptor at byte 32768.
Bytes IsoImage() {
  Bytes image(0x8800, 0);
  const std::string descriptor =
      "\x01"
      "CD001\x01";
  for (std::size_t i = 0; i < descriptor.size(); ++i) image[0x8000 + i] = static_cast<std::uint8_t>(descriptor[i]);
  return image;
}

struct LeftOutCase {
  const char* what;
  Bytes head;
  std::optional<std::string> failure;
};

const std::string NotRead = ", which the Windows build of qbbsconf does not read";

std::vector<LeftOutCase> LeftOutCases() {
  using namespace std::string_literals;
  return {
      {"an LHA archive, level 1", BytesOf("\x2d\x7b-lh5-\x10\0\0\0\x20\0\0\0\0\0\0\0\x20\x01\x08README.TXT"s),
       "an LHA archive" + NotRead},
      {"an LHarc archive, level 0", BytesOf("\x24\x5a-lh1-\x10\0\0\0\x20\0\0\0\0\0\0\0\x20\0\x05A.TXT"s),
       "an LHA archive" + NotRead},
      {"a 7z archive", BytesOf("7z\xbc\xaf\x27\x1c\0\x04"s), "a 7z archive" + NotRead},
      {"a RAR 4 archive", BytesOf("Rar!\x1a\x07\0\xcf\x90\x73"s), "a RAR archive" + NotRead},
      {"a RAR 5 archive", BytesOf("Rar!\x1a\x07\x01\0\x33\x92"s), "a RAR archive" + NotRead},
      {"a POSIX tar archive",
       TarHeader("BBS/QUICKCFG.DAT",
                 "ustar\0"s
                 "00"),
       "a tar archive" + NotRead},
      {"a GNU tar archive", TarHeader("BBS/QUICKCFG.DAT", "ustar  \0"s), "a tar archive" + NotRead},
      {"a tar archive of the oldest kind, without magic", TarHeader("BBS/QUICKCFG.DAT", ""), "a tar archive" + NotRead},
      {"a cpio archive, new ASCII", BytesOf("070701000A1B2C000081A4"s), "a cpio archive" + NotRead},
      {"a cpio archive, old ASCII", BytesOf("070707000001000002100644"s), "a cpio archive" + NotRead},
      {"a CAB archive", BytesOf("MSCF\0\0\0\0\x5c\x01\0\0"s), "a CAB archive" + NotRead},
      {"an ISO 9660 image", IsoImage(), "an ISO 9660 image" + NotRead},
      {"a gzip stream", BytesOf("\x1f\x8b\x08\0\0\0\0\0\0\x03"s), "compressed with gzip" + NotRead},
      {"a bzip2 stream", BytesOf("BZh91AY&SY"s), "compressed with bzip2" + NotRead},
      {"an xz stream",
       BytesOf("\xfd"
               "7zXZ\0\0\x04"s),
       "compressed with xz" + NotRead},
      {"an lzip stream", BytesOf("LZIP\x01\x0c"s), "compressed with lzip" + NotRead},
      {"a zstd frame", BytesOf("\x28\xb5\x2f\xfd\x04\x58"s), "compressed with zstd" + NotRead},
      {"a compress stream", BytesOf("\x1f\x9d\x90"s), "compressed with compress" + NotRead},
      {"a tar header whose checksum is wrong",
       [] {
         Bytes header = TarHeader("BBS/QUICKCFG.DAT", "");
         header[0] ^= 1;
         return header;
       }(),
       std::nullopt},
      {"a ZIP archive, which is read", BytesOf("PK\x03\x04\x14\0\0\0\x08\0"s), std::nullopt},
      {"an ARJ archive, which is read", BytesOf("\x60\xea\x2a\0"s), std::nullopt},
      {"an ARC archive, which is read", BytesOf("\x1a\x08README.TXT\0\0\0"s), std::nullopt},
      {"the demo board's QUICKCFG.DAT", build::DemoConfigFile(), std::nullopt},
      {"nothing", {}, std::nullopt},
  };
}

TEST(LeftOutFormats, EachIsNamedAsNotReadByTheWindowsBuildAndNothingElseIs) {
  for (const LeftOutCase& c : LeftOutCases()) EXPECT_EQ(UnreadFormatFailure(c.head), c.failure) << c.what;
}

}  // namespace
}  // namespace qbbs

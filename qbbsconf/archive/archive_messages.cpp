#include "qbbsconf/archive/archive_messages.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include <archive.h>

#include "qbbsconf/archive/build_reads.h"

namespace qbbs {
namespace {

struct SevenZipMethod {
  std::uint64_t id;
  std::string_view name;  // as a message names it
};

// The methods of 7-Zip's list of IDs for 7z archives, by their number.
constexpr std::array SevenZipMethods = {
    SevenZipMethod{0x00, "Copy"},
    SevenZipMethod{0x03, "the Delta filter"},
    SevenZipMethod{0x04, "the x86 (BCJ) filter"},
    SevenZipMethod{0x05, "the PowerPC filter"},
    SevenZipMethod{0x06, "the IA64 filter"},
    SevenZipMethod{0x07, "the ARM filter"},
    SevenZipMethod{0x08, "the ARM Thumb filter"},
    SevenZipMethod{0x09, "the SPARC filter"},
    SevenZipMethod{0x0a, "the ARM64 filter"},
    SevenZipMethod{0x0b, "the RISC-V filter"},
    SevenZipMethod{0x21, "LZMA2"},
    SevenZipMethod{0x020302, "the Swap2 filter"},
    SevenZipMethod{0x020304, "the Swap4 filter"},
    SevenZipMethod{0x030101, "LZMA"},
    SevenZipMethod{0x03030103, "the x86 (BCJ) filter"},
    SevenZipMethod{0x0303011b, "the x86 BCJ2 filter"},
    SevenZipMethod{0x03030205, "the PowerPC filter"},
    SevenZipMethod{0x03030301, "the Alpha filter"},
    SevenZipMethod{0x03030401, "the IA64 filter"},
    SevenZipMethod{0x03030501, "the ARM filter"},
    SevenZipMethod{0x03030605, "the M68 filter"},
    SevenZipMethod{0x03030701, "the ARM Thumb filter"},
    SevenZipMethod{0x03030805, "the SPARC filter"},
    SevenZipMethod{0x030401, "PPMd"},
    SevenZipMethod{0x040108, "Deflate"},
    SevenZipMethod{0x040109, "Deflate64"},
    SevenZipMethod{0x040202, "BZip2"},
    SevenZipMethod{0x04f71001, "LZHAM"},
    SevenZipMethod{0x04f71101, "Zstandard"},
    SevenZipMethod{0x04f71102, "Brotli"},
    SevenZipMethod{0x04f71104, "LZ4"},
    SevenZipMethod{0x04f71105, "LZ5"},
    SevenZipMethod{0x04f71106, "Lizard"},
    SevenZipMethod{0x06f10701, "7zAES encryption"},
};

std::string HexDigits(std::uint64_t value) {
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16).ptr;
  std::string text(digits.data(), end);
  for (char& c : text) c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  return text.size() % 2 == 0 ? text : '0' + text;
}

// libarchive names a 7z method it does not decode by its number, in
// hexadecimal: "Unexpected codec ID: A".
std::optional<std::string> CodecLine(std::string_view text) {
  for (std::string_view lead : {"Unexpected codec ID: ", "Unknown codec ID: "}) {
    if (!text.starts_with(lead)) continue;
    const std::string_view digits = text.substr(lead.size());
    std::uint64_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id, 16);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    const std::string number = "7z method " + HexDigits(id);
    for (const SevenZipMethod& method : SevenZipMethods) {
      if (method.id == id) {
        return "packed with " + std::string(method.name) + " (" + number +
               "), which qbbsconf does not read: unpack it with 7-Zip and name the folder";
      }
    }
    return "packed with " + number + ", which qbbsconf does not know: unpack it with 7-Zip and name the folder";
  }
  return std::nullopt;
}

}  // namespace

std::string ArchiveErrorLine(const LibarchiveError& error) {
  // Some of libarchive's texts end their line themselves.
  std::string_view text = error.text;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  if (text.empty()) {
    if ((error.format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_7ZIP) {
      return "damaged, cut short or one part of a multi-volume archive (libarchive gives no reason)";
    }
    return "damaged or cut short (libarchive gives no reason)";
  }
  // The statically linked program's stand-in for the zstd library says so
  // in each message libarchive makes of its answers.
  if (text.find("zstd is not read by this build") != std::string_view::npos) {
    return "compressed with zstd, " + std::string(NotReadByThisBuild);
  }
  if (std::optional<std::string> codec = CodecLine(text)) return *codec;
  if (text == "The archive header is encrypted, but currently not supported") {
    return "encrypted, the names of its members too: not read";
  }
  return std::string(text);
}

std::string ArchiveErrorLine(struct archive* a) {
  const char* text = archive_error_string(a);
  return ArchiveErrorLine({text ? text : "", archive_format(a)});
}

}  // namespace qbbs

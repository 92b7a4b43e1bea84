#include "qbbsconf/archive/unread_formats.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "qbbsconf/archive/build_reads.h"
#ifndef QBBS_LIBARCHIVE
#include "qbbsconf/archive/lha_header.h"
#endif

namespace qbbs {
namespace {

using namespace std::string_view_literals;

// Bytes at an offset of a file's start.
struct Mark {
  std::size_t at;
  std::string_view bytes;
};

// A format by the marks its files start with, all of them.
struct Signature {
  std::string_view name;
  bool compression;  // a compressed stream rather than an archive of files
  std::array<Mark, 2> marks;
};

// Each mark is long enough, or two of them together are, that a text or
// a board file does not start so by chance.
constexpr std::array Signatures = {
    Signature{"WIM", false, {Mark{0, "MSWIM\0\0\0"sv}, Mark{}}},
    Signature{"xar", false, {Mark{0, "xar!"sv}, Mark{6, "\0\1"sv}}},
    Signature{"ar", false, {Mark{0, "!<arch>\n"sv}, Mark{}}},
    Signature{"ar", false, {Mark{0, "!<thin>\n"sv}, Mark{}}},
    Signature{"ACE", false, {Mark{7, "**ACE**"sv}, Mark{}}},
    Signature{"Zoo", false, {Mark{0, "ZOO "sv}, Mark{20, "\xdc\xa7\xc4\xfd"sv}}},
    Signature{"StuffIt", false, {Mark{0, "SIT!"sv}, Mark{10, "rLau"sv}}},
    Signature{"StuffIt", false, {Mark{0, "StuffIt (c)1997-"sv}, Mark{}}},
    Signature{"lzop", true, {Mark{0, "\x89LZO\0\r\n\x1a\n"sv}, Mark{}}},
    Signature{"LZ4", true, {Mark{0, "\x04\x22\x4d\x18"sv}, Mark{}}},
    Signature{"LZ4", true, {Mark{0, "\x02\x21\x4c\x18"sv}, Mark{}}},
    Signature{"lrzip", true, {Mark{0, "LRZI\0"sv}, Mark{}}},
    Signature{"MS-DOS COMPRESS (SZDD)", true, {Mark{0, "SZDD\x88\xf0\x27\x33"sv}, Mark{}}},
    Signature{"MS-DOS COMPRESS (KWAJ)", true, {Mark{0, "KWAJ\x88\xf0\x27\xd1"sv}, Mark{}}},
};

bool HasMark(std::span<const std::uint8_t> head, const Mark& mark) {
  if (mark.bytes.empty()) return true;
  if (head.size() < mark.at + mark.bytes.size()) return false;
  return std::equal(mark.bytes.begin(), mark.bytes.end(), head.begin() + static_cast<std::ptrdiff_t>(mark.at),
                    [](char want, std::uint8_t got) { return static_cast<std::uint8_t>(want) == got; });
}

// A shell archive is a script: "#!/bin/sh" and, in one of the lines that
// follow, the words its makers put there, from the first shar on.
bool IsShellArchive(std::span<const std::uint8_t> head) {
  const std::string_view text(reinterpret_cast<const char*>(head.data()), std::min<std::size_t>(head.size(), 1024));
  if (!text.starts_with("#!/bin/sh") && !text.starts_with("#! /bin/sh")) return false;
  for (std::size_t line = text.find('\n'); line != std::string_view::npos; line = text.find('\n', line + 1)) {
    if (text.substr(line + 1).starts_with("# This is a shell archive")) return true;
  }
  return false;
}

struct Found {
  std::string_view name;
  bool compression;
  // How a format that another build reads is named: "an LHA archive";
  // empty for one that no build reads.
  std::string_view named{};
};

#ifndef QBBS_LIBARCHIVE
// What a build with libarchive and liblhasa reads and this one does not,
// named by the same signatures those libraries know them by. A tar archive
// of the oldest kind has no signature: its first header's checksum is
// its mark.
struct LeftOut {
  std::string_view name;
  std::string_view named;  // as the message names a file of the format
  std::array<Mark, 2> marks;
};

constexpr std::array LeftOutFormats = {
    LeftOut{"7z", "a 7z archive", {Mark{0, "7z\xbc\xaf\x27\x1c"sv}, Mark{}}},
    LeftOut{"RAR", "a RAR archive", {Mark{0, "Rar!\x1a\x07\x00"sv}, Mark{}}},
    LeftOut{"RAR", "a RAR archive", {Mark{0, "Rar!\x1a\x07\x01\x00"sv}, Mark{}}},
    LeftOut{"tar", "a tar archive", {Mark{257, "ustar"sv}, Mark{}}},
    LeftOut{"cpio", "a cpio archive", {Mark{0, "070707"sv}, Mark{}}},
    LeftOut{"cpio", "a cpio archive", {Mark{0, "070701"sv}, Mark{}}},
    LeftOut{"cpio", "a cpio archive", {Mark{0, "070702"sv}, Mark{}}},
    LeftOut{"CAB", "a CAB archive", {Mark{0, "MSCF\0\0\0\0"sv}, Mark{}}},
    LeftOut{"ISO 9660", "an ISO 9660 image", {Mark{0x8001, "CD001"sv}, Mark{}}},
    LeftOut{"gzip", "compressed with gzip", {Mark{0, "\x1f\x8b"sv}, Mark{}}},
    LeftOut{"bzip2", "compressed with bzip2", {Mark{0, "BZh"sv}, Mark{}}},
    LeftOut{"xz",
            "compressed with xz",
            {Mark{0,
                  "\xfd"
                  "7zXZ\0"sv},
             Mark{}}},
    LeftOut{"lzip", "compressed with lzip", {Mark{0, "LZIP"sv}, Mark{}}},
    LeftOut{"zstd", "compressed with zstd", {Mark{0, "\x28\xb5\x2f\xfd"sv}, Mark{}}},
    LeftOut{"compress", "compressed with compress", {Mark{0, "\x1f\x9d"sv}, Mark{}}},
};

// A tar header's checksum: the sum of its 512 bytes with the checksum's own
// 8 taken for spaces, in octal digits at offset 148.
bool HasTarChecksum(std::span<const std::uint8_t> head) {
  constexpr std::size_t HeaderSize = 512, SumAt = 148, SumSize = 8;
  if (head.size() < HeaderSize || head[0] == 0) return false;
  unsigned sum = 0;
  for (std::size_t i = 0; i < HeaderSize; ++i) sum += i >= SumAt && i < SumAt + SumSize ? ' ' : head[i];
  unsigned written = 0;
  std::size_t at = SumAt;
  while (at < SumAt + SumSize && head[at] == ' ') ++at;
  const std::size_t digitsFrom = at;
  for (; at < SumAt + SumSize && head[at] >= '0' && head[at] <= '7'; ++at) written = written * 8 + (head[at] - '0');
  return at > digitsFrom && written == sum;
}

std::optional<Found> LeftOutFormatOf(std::span<const std::uint8_t> head) {
  for (const LeftOut& format : LeftOutFormats) {
    if (std::all_of(format.marks.begin(), format.marks.end(), [&](const Mark& mark) { return HasMark(head, mark); })) {
      return Found{format.name, false, format.named};
    }
  }
  if (HasTarChecksum(head)) return Found{"tar", false, "a tar archive"};
  if (HasLhaSignature(head) || LhaAfterProgram(head)) return Found{"LHA", false, "an LHA archive"};
  return std::nullopt;
}
#endif

std::optional<Found> FormatOf(std::span<const std::uint8_t> head) {
  for (const Signature& signature : Signatures) {
    if (std::all_of(signature.marks.begin(), signature.marks.end(),
                    [&](const Mark& mark) { return HasMark(head, mark); })) {
      return Found{signature.name, signature.compression};
    }
  }
  if (IsShellArchive(head)) return Found{"shar", false};
#ifndef QBBS_LIBARCHIVE
  return LeftOutFormatOf(head);
#else
  return std::nullopt;
#endif
}

}  // namespace

std::optional<std::string> UnreadFormatOf(std::span<const std::uint8_t> head) {
  const std::optional<Found> found = FormatOf(head);
  if (!found) return std::nullopt;
  return std::string(found->name);
}

std::optional<std::string> UnreadFormatFailure(std::span<const std::uint8_t> head) {
  const std::optional<Found> found = FormatOf(head);
  if (!found) return std::nullopt;
  if (!found->named.empty()) return std::string(found->named) + ", " + std::string(NotReadByThisBuild);
  if (found->compression) return "compressed with " + std::string(found->name) + ", which qbbsconf does not read";
  return "an archive of the " + std::string(found->name) + " format, which qbbsconf does not read";
}

}  // namespace qbbs

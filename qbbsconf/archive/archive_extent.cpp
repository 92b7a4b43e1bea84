#include "qbbsconf/archive/archive_extent.h"

#include <algorithm>
#include <string_view>
#include <vector>
#include <zlib.h>

#include "common/platform.h"
#include "qbbsconf/archive/arj_listing.h"
#include "qbbsconf/archive/methods/little_endian.h"
#include "qbbsconf/archive/zip_format.h"

namespace qbbs {
namespace {

using namespace std::string_view_literals;

bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view mark) {
  return bytes.size() >= at + mark.size() &&
         std::equal(mark.begin(), mark.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char want, std::uint8_t got) { return static_cast<std::uint8_t>(want) == got; });
}

std::string Part(std::uint64_t number, bool last = false) {
  return "part " + std::to_string(number) + (last ? ", the last," : "") + " of a multi-volume archive: not read";
}

std::string CutShort(std::uint64_t size, std::uint64_t declared, std::string_view where) {
  return "cut short: " + std::to_string(size) + " bytes of the " + std::to_string(declared) + " " + std::string(where) +
         " declares";
}

// 7z: the start header, whose CRC-32 holds, names where the archive's
// header lies. Past the end of the bytes it is in the volumes that follow,
// or lost with the end of a file cut short: the two look the same.
std::optional<std::string> SevenZip(const ArchiveEnds& ends) {
  if (!StartsWith(ends.head, 0, "7z\xbc\xaf\x27\x1c"sv) || ends.head.size() < 32 || ends.size < 32) return std::nullopt;
  const auto crc = crc32(0, ends.head.data() + 12, 20);
  if (crc != LittleEndian(ends.head, 8, 4)) return std::nullopt;
  const std::uint64_t offset = LittleEndian(ends.head, 12, 8), length = LittleEndian(ends.head, 20, 8);
  const std::uint64_t available = ends.size - 32;
  if (offset <= available && length <= available - offset) return std::nullopt;
  return Part(1) + " (or an archive cut short)";
}

// The most bytes that a transfer of the archive's day added to fill its
// last block (XMODEM's 128 or 1024), all 0x1A or all zero.
constexpr std::size_t MaxPadding = 1024;

// Whether `bytes` are such padding, or nothing.
bool IsPadding(std::span<const std::uint8_t> bytes) {
  return bytes.size() <= MaxPadding &&
         (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0x1a; }) ||
          std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

// Where the ZIP end record that ends `tail` starts: the last one whose
// comment ends the bytes, but for a transfer's padding.
std::optional<std::size_t> ZipEndAt(std::span<const std::uint8_t> tail) {
  for (std::size_t at = tail.size() >= ZipEndSize ? tail.size() - ZipEndSize + 1 : 0; at-- > 0;) {
    if (!HasZipSignatureAt(tail, at, ZipEndSignature)) continue;
    const std::size_t end = at + ZipEndSize + LittleEndian(tail, at + 20, 2);
    if (end <= tail.size() && IsPadding(tail.subspan(end))) return at;
  }
  return std::nullopt;
}

// ZIP: a split archive's first part starts with the spanning signature;
// its last part's end of central directory numbers the disk it is on.
std::optional<std::string> Zip(const ArchiveEnds& ends) {
  if (HasZipSignatureAt(ends.head, 0, ZipSpanningSignature)) return Part(1);
  if (const std::optional<std::size_t> at = ZipEndAt(ends.tail)) {
    const std::uint64_t disk = LittleEndian(ends.tail, *at + 4, 2);
    // 0xFFFF: the number is in the ZIP64 records, which only a ZIP64 reader
    // looks at.
    if (disk != 0 && disk != 0xffff) return Part(disk + 1, true);
    return std::nullopt;
  }
  if (HasZipSignatureAt(ends.head, 0, ZipLocalHeaderSignature)) {
    return "cut short: the end of its central directory is missing";
  }
  return std::nullopt;
}

// ISO 9660: the primary volume descriptor gives the volume's size in
// logical blocks.
std::optional<std::string> Iso9660(const ArchiveEnds& ends) {
  constexpr std::size_t descriptor = 32768;
  if (!StartsWith(ends.head, descriptor,
                  "\x01"
                  "CD001"sv) ||
      ends.head.size() < descriptor + 132)
    return std::nullopt;
  const std::uint64_t declared =
      LittleEndian(ends.head, descriptor + 80, 4) * LittleEndian(ends.head, descriptor + 128, 2);
  if (ends.size >= declared) return std::nullopt;
  return CutShort(ends.size, declared, "its volume descriptor");
}

// CAB: the header gives the cabinet's size, and flags one of a set that
// continues in the one before or after it.
std::optional<std::string> Cabinet(const ArchiveEnds& ends) {
  if (!StartsWith(ends.head, 0, "MSCF\0\0\0\0"sv) || ends.head.size() < 36) return std::nullopt;
  if ((LittleEndian(ends.head, 30, 2) & 3) != 0) return Part(LittleEndian(ends.head, 34, 2) + 1);
  const std::uint64_t declared = LittleEndian(ends.head, 8, 4);
  if (ends.size >= declared) return std::nullopt;
  return CutShort(ends.size, declared, "its header");
}

// ARJ: the volume's number told by the name arj gives it and keeps in
// its main header, "NAME.A01" the second, "NAME.100" the 101st; nothing
// for another name.
std::optional<std::uint64_t> ArjVolumeNumber(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view extension = name.substr(dot + 1);
  if (extension.size() == 3 && (extension[0] == 'A' || extension[0] == 'a')) extension.remove_prefix(1);
  if (extension.size() < 2 ||
      !std::all_of(extension.begin(), extension.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoull(std::string(extension)) + 1;
}

// The flags of the first member's header, past the main header of
// `size` bytes and its extended headers; 0 where they lie past `head`, or
// where the header's CRC-32 fails (damage, which the listing names).
std::uint8_t ArjFirstMemberFlags(std::span<const std::uint8_t> head, std::size_t size) {
  constexpr std::size_t flagsAt = 8;  // past the mark, the size and four fields
  std::size_t at = 4 + size + 4;
  while (head.size() >= at + 2 && LittleEndian(head, at, 2) != 0) at += 2 + LittleEndian(head, at, 2) + 4;
  at += 2;
  if (!HasArjMark(head, at) || head.size() < at + 4) return 0;
  const std::size_t memberSize = LittleEndian(head, at + 2, 2);
  if (memberSize < kArjFixedFields || memberSize > kArjMaxHeaderSize || !ArjFieldsHold(head, at, memberSize)) return 0;
  return head[at + flagsAt];
}

// ARJ: the main header flags a volume that another follows; a member's
// header, one continued from the volume before.
std::optional<std::string> Arj(const ArchiveEnds& ends) {
  constexpr std::uint8_t kFollowed = 0x04, kContinued = 0x08;
  constexpr std::size_t flagsAt = 8;
  if (!HasArjMark(ends.head, 0) || ends.head.size() < 5) return std::nullopt;
  const std::size_t size = LittleEndian(ends.head, 2, 2);
  if (size < kArjFixedFields || size > kArjMaxHeaderSize || !ArjFieldsHold(ends.head, 0, size)) return std::nullopt;
  const bool followed = (ends.head[flagsAt] & kFollowed) != 0;
  const bool continued = (ArjFirstMemberFlags(ends.head, size) & kContinued) != 0;
  if (!followed && !continued) return std::nullopt;
  const std::span<const std::uint8_t> fields = ends.head.subspan(4, size);
  const std::size_t fixed = std::min<std::size_t>(fields[0], size);
  const auto name = fields.subspan(fixed);
  const std::string stored(name.begin(), std::find(name.begin(), name.end(), 0));
  std::optional<std::uint64_t> number = ArjVolumeNumber(stored);
  if (!number && !continued) number = 1;
  if (number) return Part(*number, !followed);
  return followed ? "a part, not the first, of a multi-volume archive: not read"
                  : "the last part of a multi-volume archive: not read";
}

}  // namespace

std::optional<std::string> PartialArchiveOf(const ArchiveEnds& ends) {
  for (auto check : {SevenZip, Zip, Iso9660, Cabinet, Arj}) {
    if (std::optional<std::string> found = check(ends)) return found;
  }
  return std::nullopt;
}

bool EndsAsZip(const ArchiveEnds& ends) { return ZipEndAt(ends.tail).has_value(); }

std::optional<ArchiveEnds> EndsOf(const ArchiveInput& input, std::span<const std::uint8_t> head,
                                  std::vector<std::uint8_t>& tail) {
  if (input.fd < 0) {
    const std::span<const std::uint8_t> bytes = input.bytes;
    return ArchiveEnds{head, bytes.last(std::min(bytes.size(), TailBytes)), bytes.size()};
  }
  const platform::Result<std::uint64_t> size = platform::SizeOf(input.fd);
  if (!size) return std::nullopt;
  // A file no longer than its head is all there.
  if (*size <= head.size()) return ArchiveEnds{head, head.first(static_cast<std::size_t>(*size)), *size};
  tail.resize(static_cast<std::size_t>(std::min<std::uint64_t>(*size, TailBytes)));
  if (platform::ReadAt(input.fd, *size - tail.size(), tail) != tail.size()) return std::nullopt;
  return ArchiveEnds{head, tail, *size};
}

std::optional<std::string> PartialArchiveOf(const ArchiveInput& input, std::span<const std::uint8_t> head) {
  std::vector<std::uint8_t> tail;
  const std::optional<ArchiveEnds> ends = EndsOf(input, head, tail);
  return ends ? PartialArchiveOf(*ends) : std::nullopt;
}

}  // namespace qbbs

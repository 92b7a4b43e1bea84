#include "qbbsconf/archive/arj_listing.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "qbbsconf/archive/methods/arj_crc32.h"
#include "qbbsconf/archive/methods/arj_unpack.h"
#include "qbbsconf/archive/methods/little_endian.h"

namespace qbbs {
namespace {

constexpr std::uint8_t kGarbled = 0x01;
constexpr std::uint8_t kContinuedInNext = 0x04;    // the member goes on in the next volume
constexpr std::uint8_t kContinuedFromLast = 0x08;  // the member began in the volume before
constexpr int kLastMethod = 4;

std::string At(std::size_t at) { return " at byte " + std::to_string(at); }

// One header: its fields (without the mark, the size and the CRC-32), and
// where the bytes after it, past its extended headers, start.
struct Header {
  std::span<const std::uint8_t> fields;  // empty for the header that ends the archive
  std::size_t end = 0;
};

class ArchiveReader {
 public:
  explicit ArchiveReader(std::span<const std::uint8_t> archive) : archive_(archive) {}

  // The first place where a header's mark, a size of up to 2600, its
  // CRC-32 and the main header's file type are found: a damaged main
  // header is not passed over for the first member's.
  std::optional<std::size_t> FindMainHeader() const {
    for (std::size_t at = 0; at + 4 <= archive_.size(); ++at) {
      if (!HasArjMark(archive_, at)) continue;
      const std::size_t size = Little16(archive_, at + 2);
      if (size < kArjFixedFields || size > kArjMaxHeaderSize || archive_.size() - at - 4 < size + 4) continue;
      if (archive_[at + 4 + kArjFileTypeField] != static_cast<std::uint8_t>(ArjFileType::kComment)) continue;
      if (ArjFieldsHold(archive_, at, size)) return at;
    }
    return std::nullopt;
  }

  // The header at `at`; a problem when it is damaged.
  std::string Read(std::size_t at, Header& header) const {
    const std::size_t left = archive_.size() - at;
    if (left < 4) return "the archive ends without its end mark";
    if (!HasArjMark(archive_, at)) return "no header mark" + At(at);
    const std::size_t size = Little16(archive_, at + 2);
    if (size == 0) {
      header = {{}, at + 4};
      return {};
    }
    if (size > kArjMaxHeaderSize) return "a header longer than 2600 bytes" + At(at);
    if (left - 4 < size + 4) return "a header past the end of the archive" + At(at);
    header.fields = archive_.subspan(at + 4, size);
    if (!ArjFieldsHold(archive_, at, size)) return "a header's CRC-32 does not match" + At(at);
    if (header.fields[0] < kArjFixedFields || header.fields[0] > size) {
      return "a header too short for its fields" + At(at);
    }
    // Extended headers, each its size, its bytes and their CRC-32, until a size of 0.
    std::size_t next = at + 4 + size + 4;
    for (;;) {
      if (archive_.size() - next < 2) return "an extended header past the end of the archive" + At(next);
      const std::size_t extended = Little16(archive_, next);
      next += 2;
      if (extended == 0) break;
      if (archive_.size() - next < extended + 4) return "an extended header past the end of the archive" + At(next - 2);
      next += extended + 4;
    }
    header.end = next;
    return {};
  }

 private:
  std::span<const std::uint8_t> archive_;
};

// The text from `at` up to its 0 byte, which must be within `fields`;
// `at` is then past the 0.
std::optional<std::string> Zeroed(std::span<const std::uint8_t> fields, std::size_t& at) {
  for (std::size_t end = at; end < fields.size(); ++end) {
    if (fields[end] != 0) continue;
    std::string text(fields.begin() + static_cast<std::ptrdiff_t>(at),
                     fields.begin() + static_cast<std::ptrdiff_t>(end));
    at = end + 1;
    return text;
  }
  return std::nullopt;
}

std::string WhyNotRead(const ArjMember& member) {
  if (member.flags & kGarbled) return "garbled with a password";
  if (member.flags & (kContinuedInNext | kContinuedFromLast)) return "part of a multi-volume archive";
  if (member.method > kLastMethod) return "packed by an unknown method " + std::to_string(member.method);
  return {};
}

ArjListing Failed(std::string problem) { return {{}, std::move(problem)}; }

}  // namespace

bool HasArjMark(std::span<const std::uint8_t> archive, std::size_t at) {
  return at <= archive.size() && archive.size() - at >= 2 && archive[at] == kArjMark[0] &&
         archive[at + 1] == kArjMark[1];
}

bool ArjFieldsHold(std::span<const std::uint8_t> archive, std::size_t at, std::size_t size) {
  if (at > archive.size() || archive.size() - at < 4 + size + 4) return false;
  return ArjCrc32(archive.subspan(at + 4, size)) == Little32(archive, at + 4 + size);
}

ArjListing ListArjArchive(std::span<const std::uint8_t> archive) {
  const ArchiveReader reader(archive);
  const std::optional<std::size_t> main = reader.FindMainHeader();
  if (!main) return Failed("no ARJ main header");
  Header header;
  if (std::string problem = reader.Read(*main, header); !problem.empty()) return Failed(std::move(problem));

  ArjListing listing;
  for (std::size_t at = header.end;;) {
    if (std::string problem = reader.Read(at, header); !problem.empty()) return Failed(std::move(problem));
    if (header.fields.empty()) break;
    const std::span<const std::uint8_t> fields = header.fields;
    ArjMember member;
    member.version = fields[1];
    member.versionNeeded = fields[2];
    member.hostSystem = fields[3];
    member.flags = fields[4];
    member.method = fields[5];
    member.fileType = fields[kArjFileTypeField];
    member.modified = Little32(fields, 8);
    const std::uint32_t packedSize = Little32(fields, 12);
    member.size = Little32(fields, 16);
    member.crc32 = Little32(fields, 20);
    std::size_t text = fields[0];
    std::optional<std::string> name = Zeroed(fields, text);
    std::optional<std::string> comment = name ? Zeroed(fields, text) : std::nullopt;
    if (!comment) return Failed("a header's name or comment has no end" + At(at));
    member.name = std::move(*name);
    member.comment = std::move(*comment);
    if (archive.size() - header.end < packedSize) return Failed("packed bytes past the end of the archive" + At(at));
    member.packed = archive.subspan(header.end, packedSize);
    member.notRead = WhyNotRead(member);
    listing.members.push_back(std::move(member));
    at = header.end + packedSize;
  }
  return listing;
}

Unpacked UnpackArjMember(const ArjMember& member, std::size_t wanted) {
  if (!member.notRead.empty()) return NotUnpacked(member.notRead);
  Unpacked unpacked;
  switch (member.method) {
    case 0:
      unpacked = UnArjStored(member.packed, member.size, wanted);
      break;
    case 4:
      unpacked = UnArjFastest(member.packed, member.size, wanted);
      break;
    default:
      unpacked = UnArjHuffman(member.packed, member.size, wanted);
      break;
  }
  if (wanted < member.size) return unpacked;
  if (unpacked.Ok() && ArjCrc32(unpacked.bytes) != member.crc32) {
    return NotUnpacked("the unpacked bytes do not match the CRC-32");
  }
  return unpacked;
}

}  // namespace qbbs

#include "qbbsconf/archive/arj_source.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qbbsconf/archive/arj_listing.h"
#include "qbbsconf/archive/listed_source.h"
#include "qbbsconf/archive/methods/little_endian.h"

namespace qbbs {
namespace {

constexpr std::size_t kFileTypeAt = 4 + kArjFileTypeField;  // past the mark and the size
constexpr std::uint8_t kGarbled = 0x01;
constexpr std::uint8_t kLastHost = 11;  // Win32, the last of the host systems ARJ names

// What is wrong with the main header: a size ARJ gives no header, a CRC-32
// that does not match (which the listing would otherwise look past for a
// later header that holds, as a self-extracting program's does, such as
// that of an ARJ archive stored inside this one), fields that are not a
// main header's.
std::string MainHeaderProblem(std::span<const std::uint8_t> archive) {
  if (archive.size() < 4) return "the main header passes the end of the archive";
  const std::size_t size = Little16(archive, 2);
  if (size < kArjFixedFields || size > kArjMaxHeaderSize) {
    return "the main header's size, " + std::to_string(size) + ", is not one of an ARJ header";
  }
  if (archive.size() < 4 + size + 4) return "the main header passes the end of the archive";
  if (!ArjFieldsHold(archive, 0, size)) return "the main header's CRC-32 does not match";
  const std::size_t fixed = archive[4];
  if (fixed < kArjFixedFields || fixed > size) return "the main header's fixed fields do not fit in it";
  if (archive[kFileTypeAt] != static_cast<std::uint8_t>(ArjFileType::kComment))
    return "the first header is no main header";
  return {};
}

// Where the archive's end mark is: past the last member's packed bytes, or
// past the main header and its extended headers when there is none.
std::size_t EndMarkAt(std::span<const std::uint8_t> archive, const ArjListing& listing) {
  if (!listing.members.empty()) {
    const std::span<const std::uint8_t> last = listing.members.back().packed;
    return static_cast<std::size_t>(last.data() - archive.data()) + last.size();
  }
  std::size_t at = 4 + Little16(archive, 2) + 4;
  for (std::size_t extended; (extended = Little16(archive, at)) != 0;) at += 2 + extended + 4;
  return at + 2;
}

// The end mark is a header's mark and a size of 0: where the fields of a
// header follow it, with their CRC-32 after them, that header's size was
// lost.
bool HeaderFieldsFollow(std::span<const std::uint8_t> archive, std::size_t at) {
  if (at < 4 || at > archive.size()) return false;
  for (std::size_t size = kArjFixedFields; size <= kArjMaxHeaderSize && archive.size() - at >= size + 4; ++size) {
    if (archive[at] < kArjFixedFields || archive[at] > size) continue;
    if (ArjFieldsHold(archive, at - 4, size)) return true;
  }
  return false;
}

// Hosts whose names separate folders by '\', which no name of theirs holds.
bool BackslashSeparates(std::uint8_t host) {
  constexpr std::uint8_t kMsDos = 0, kOs2 = 5, kWindows95 = 10, kWindowsNt = 11;
  return host == kMsDos || host == kOs2 || host == kWindows95 || host == kWindowsNt;
}

MemberHeader HeaderOf(const ArjMember& member) {
  MemberHeader header;
  header.path = member.name;
  if (BackslashSeparates(member.hostSystem)) std::replace(header.path.begin(), header.path.end(), '\\', '/');
  header.size = member.size;
  switch (static_cast<ArjFileType>(member.fileType)) {
    case ArjFileType::kBinary:
    case ArjFileType::kText:
      break;
    case ArjFileType::kDirectory:
    case ArjFileType::kVolumeLabel:
    case ArjFileType::kChapterLabel:
      header.kind = MemberKind::Other;
      return header;
    default:
      header.notRead = "of an unknown file type " + std::to_string(member.fileType) + ", not read";
      return header;
  }
  if (member.flags & kGarbled) {
    header.encrypted = true;
  } else if (!member.notRead.empty()) {
    header.notRead = member.notRead + ", not read";
  }
  return header;
}

class ArjSource : public ListedSource {
 public:
  bool Open(const ArchiveInput& input, std::string& failure) {
    if (!Hold(input, "ARJ", failure)) return false;
    if (!HasArjSignature(Bytes())) {
      if (const std::optional<std::size_t> start = ArjAfterProgram(Bytes().first(std::min(HeadSize, Bytes().size()))))
        StartAt(*start);
    }
    std::string problem = HasArjSignature(Bytes()) ? MainHeaderProblem(Bytes()) : "no ARJ main header";
    if (problem.empty()) {
      listing_ = ListArjArchive(Bytes());
      problem = std::move(listing_.problem);
    }
    if (const std::size_t end = problem.empty() ? EndMarkAt(Bytes(), listing_) : 0;
        problem.empty() && HeaderFieldsFollow(Bytes(), end + 4)) {
      problem = "an end mark before a header's fields at byte " + std::to_string(end);
    }
    std::vector<MemberHeader> members;
    for (const ArjMember& member : listing_.members) members.push_back(HeaderOf(member));
    Listed(std::move(members), problem.empty() ? "" : "damaged ARJ archive: " + problem);
    return true;
  }

 private:
  Unpacked Decode(std::size_t index, std::size_t wanted) const override {
    return UnpackArjMember(listing_.members[index], wanted);
  }

  ArjListing listing_;
};

}  // namespace

namespace {

// Whether the main header's CRC-32 holds for the fields of `size` bytes.
bool MainHeaderCrcHolds(std::span<const std::uint8_t> head, std::size_t size) { return ArjFieldsHold(head, 0, size); }

}  // namespace

bool HasArjSignature(std::span<const std::uint8_t> head) {
  if (head.size() <= kFileTypeAt || !HasArjMark(head, 0)) return false;
  const std::size_t size = Little16(head, 2);
  if (size >= kArjFixedFields && size <= kArjMaxHeaderSize) {
    if (MainHeaderCrcHolds(head, size)) return true;
    // A byte of the fields damaged: the CRC-32 fails, and at most one of
    // the fields ARJ gives but few values is unlike a main header's.
    const std::size_t fixed = head[4];
    const std::uint8_t version = head[5], least = head[6], host = head[7];
    const int like = (fixed >= kArjFixedFields && fixed <= size) + (least >= 1 && least <= version && version <= 11) +
                     (host <= kLastHost) + (head[kFileTypeAt] == static_cast<std::uint8_t>(ArjFileType::kComment));
    return like >= 3;
  }
  // The size damaged: the CRC-32 holds for the fields of another.
  for (std::size_t other = kArjFixedFields; other <= kArjMaxHeaderSize && head.size() >= 4 + other + 4; ++other) {
    if (MainHeaderCrcHolds(head, other)) return true;
  }
  return false;
}

std::optional<std::size_t> ArjAfterProgram(std::span<const std::uint8_t> head) {
  constexpr std::string_view kDos = "MZ";
  constexpr std::string_view kElf = "\x7f\x45\x4c\x46";  // "\x7fELF"
  const auto starts = [head](std::string_view mark) {
    return head.size() >= mark.size() &&
           std::equal(mark.begin(), mark.end(), head.begin(),
                      [](char want, std::uint8_t got) { return static_cast<std::uint8_t>(want) == got; });
  };
  if (!starts(kDos) && !starts(kElf)) return std::nullopt;
  for (std::size_t at = 2; head.size() >= at + kFileTypeAt + 1; ++at) {
    if (!HasArjMark(head, at)) continue;
    const std::size_t size = Little16(head, at + 2);
    if (size < kArjFixedFields || size > kArjMaxHeaderSize || !ArjFieldsHold(head, at, size)) continue;
    if (head[at + kFileTypeAt] == static_cast<std::uint8_t>(ArjFileType::kComment)) return at;
  }
  return std::nullopt;
}

std::unique_ptr<MemberSource> OpenArjSource(const ArchiveInput& input, std::string& failure) {
  auto source = std::make_unique<ArjSource>();
  if (!source->Open(input, failure)) return nullptr;
  return source;
}

}  // namespace qbbs

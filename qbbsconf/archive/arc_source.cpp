#include "qbbsconf/archive/arc_source.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qbbsconf/archive/arc_listing.h"
#include "qbbsconf/archive/archive_extent.h"
#include "qbbsconf/archive/listed_source.h"
#include "qbbsconf/archive/methods/little_endian.h"

namespace qbbs {
namespace {

constexpr int kLastKnownMethod = 11;  // ARC's 1 to 9, PAK's crushed and distilled

bool IsNameByte(std::uint8_t byte) { return byte >= 0x20 && byte != 0x7F; }

// A name as ARC stores it in its 13 bytes: at least one byte that is no
// control character, then a 0.
bool IsArcName(std::span<const std::uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), 0);
  return end != field.end() && end != field.begin() && std::all_of(field.begin(), end, IsNameByte);
}

// The same of a name as listed, the bytes up to its 0.
bool IsArcName(const std::string& name) {
  return !name.empty() && name.size() < kArcNameBytes &&
         std::all_of(name.begin(), name.end(), [](char byte) { return IsNameByte(static_cast<std::uint8_t>(byte)); });
}

// Whether the archive's bytes hold at `at` a header's fields after its
// mark and method, as a header of `headerBytes` has them: a name, and a
// packed size that ends at the archive's end or at the next header's mark.
bool HeaderFieldsFit(std::span<const std::uint8_t> archive, std::size_t at, std::size_t headerBytes) {
  if (at > archive.size() || archive.size() - at < headerBytes ||
      !IsArcName(archive.subspan(at + kArcNameAt, kArcNameBytes)))
    return false;
  const std::uint64_t next = at + headerBytes + std::uint64_t{Little32(archive, at + kArcPackedSizeAt)};
  return next == archive.size() || (next < archive.size() && archive[static_cast<std::size_t>(next)] == kArcMark);
}

// The listing's reason in the words of the other formats' members not
// read: "crushed (method 10) is not read" as "crushed (method 10), not
// read".
std::string NotReadText(std::string reason) {
  constexpr std::string_view kTail = " is not read";
  if (reason.ends_with(kTail)) reason.resize(reason.size() - kTail.size());
  return reason.empty() ? reason : reason + ", not read";
}

class ArcSource : public ListedSource {
 public:
  bool Open(const ArchiveInput& input, std::string& failure) {
    if (!Hold(input, "ARC", failure)) return false;
    const std::span<const std::uint8_t> all = Bytes();
    if (const std::optional<std::size_t> start =
            ArcAfterProgram(all.first(std::min(HeadSize, all.size())), all.last(std::min(TailBytes, all.size()))))
      StartAt(*start);
    listing_ = ListArc(Bytes());
    std::string problem = listing_.problem;
    // ARC's end marker is a header's mark and a method of 0: where the
    // rest of a header follows it, that header's method was lost.
    const std::size_t end = listing_.members.empty() ? 0 : DataEnd(listing_.members.back());
    if (problem.empty() &&
        (HeaderFieldsFit(Bytes(), end, kArcHeaderBytes) || HeaderFieldsFit(Bytes(), end, kArcOldHeaderBytes))) {
      problem = "an end marker before a header's fields at offset " + std::to_string(end);
    }
    std::vector<MemberHeader> members;
    for (const ArcMember& member : listing_.members) {
      // ARC keeps no check of its headers: a name no archiver writes is
      // taken for damage, as the other fields cannot be.
      if (problem.empty() && !IsArcName(member.name))
        problem = "a header's name is no ARC name at offset " + std::to_string(HeaderOffset(member));
      MemberHeader header;
      header.path = member.name;
      header.size = member.size;
      header.notRead = NotReadText(member.notRead);
      members.push_back(std::move(header));
    }
    Listed(std::move(members), problem.empty() ? "" : "damaged ARC archive: " + problem);
    return true;
  }

 private:
  Unpacked Decode(std::size_t index, std::size_t wanted) const override {
    return UnpackArcMember(listing_.members[index], wanted);
  }

  std::size_t DataEnd(const ArcMember& member) const {
    return static_cast<std::size_t>(member.packed.data() - Bytes().data()) + member.packed.size();
  }
  std::size_t HeaderOffset(const ArcMember& member) const {
    const auto data = static_cast<std::size_t>(member.packed.data() - Bytes().data());
    return data - (member.method == 1 ? kArcOldHeaderBytes : kArcHeaderBytes);
  }

  ArcListing listing_;
};

// A name of DOS's longest shape, eight bytes, a dot and three, that fills
// the first 12 bytes of the name's field: what a header whose name's 0 was
// damaged holds.
bool IsLongestDosName(std::span<const std::uint8_t> field) {
  return field.size() >= 12 && field[8] == '.' && std::all_of(field.begin(), field.begin() + 12, IsNameByte);
}

// Whether the archive's last bytes are ARC's end marker, a mark and a
// method of 0, and after it at most 1 KiB of the padding of the transfers
// of its day (zero bytes, or 0x1A).
bool EndsWithEndMarker(std::span<const std::uint8_t> tail) {
  for (std::size_t end = tail.size(); end >= 2 && tail.size() - end <= 1024; --end) {
    if (tail[end - 2] == kArcMark && tail[end - 1] == 0) return true;
    if (tail[end - 1] != 0 && tail[end - 1] != kArcMark) return false;
  }
  return false;
}

}  // namespace

bool HasArcSignature(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail) {
  // The listing's own check of a header, of the first one.
  ArcHeader header;
  if (!ReadArcHeader(head, 0, header).empty() || header.method < 1 || header.method > kLastKnownMethod) return false;
  if (!IsArcName(header.nameField) && !IsLongestDosName(header.nameField)) return false;
  // What follows the header is not asked for: an archive cut short or
  // damaged past its first header is still one, to be named as damaged.
  constexpr int kStored = 2;
  if (header.bytes + std::uint64_t{header.packedSize} <= MaxWholeArchiveSize &&
      (header.method != kStored || header.packedSize == header.size)) {
    return true;
  }
  // Sizes that no archive read here has are damage where the archive ends
  // as ARC's do.
  return EndsWithEndMarker(tail);
}

std::optional<std::size_t> ArcAfterProgram(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail) {
  const std::optional<std::uint64_t> image = DosProgramImageSize(head);
  if (!image || *image < 2 || *image >= head.size()) return std::nullopt;
  const auto start = static_cast<std::size_t>(*image);
  if (!HasArcSignature(head.subspan(start), tail) || !EndsWithEndMarker(tail)) return std::nullopt;
  return start;
}

std::unique_ptr<MemberSource> OpenArcSource(const ArchiveInput& input, std::string& failure) {
  auto source = std::make_unique<ArcSource>();
  if (!source->Open(input, failure)) return nullptr;
  return source;
}

}  // namespace qbbs

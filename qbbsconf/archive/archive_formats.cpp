#include "qbbsconf/archive/archive_formats.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/platform.h"
#include "qbbsconf/archive/arc_source.h"
#include "qbbsconf/archive/archive_extent.h"
#include "qbbsconf/archive/arj_source.h"
#include "qbbsconf/archive/libarchive_source.h"
#include "qbbsconf/archive/unread_formats.h"
#include "qbbsconf/archive/zip_source.h"
#ifdef QBBS_LHASA
#include "qbbsconf/archive/lha_source.h"
#endif

namespace qbbs {

std::vector<std::uint8_t> HeadOf(const ArchiveInput& input) {
  if (input.fd < 0) {
    const auto head = input.bytes.first(std::min(HeadSize, input.bytes.size()));
    return {head.begin(), head.end()};
  }
  std::vector<std::uint8_t> head(HeadSize);
  head.resize(platform::ReadAt(input.fd, 0, head));
  return head;
}

namespace {

using OpenOwn = std::unique_ptr<MemberSource> (*)(const ArchiveInput&, std::string&);

// The reader other than libarchive that takes the archive by its signature;
// null for none. LHA's is looked at first: a level 0 header of 26 bytes
// begins with ARC's mark, 0x1A.
OpenOwn OwnReader(const ArchiveEnds& ends) {
#ifdef QBBS_LHASA
  if (HasLhaSignature(ends.head)) return OpenLhaSource;
#endif
  if (HasArjSignature(ends.head)) return OpenArjSource;
  if (HasArcSignature(ends.head, ends.tail)) return OpenArcSource;
  if (HasZipSignature(ends.head)) return OpenZipSource;
  return nullptr;
}

// Whether the bytes are a ZIP known only by its end record, as one after a
// self-extracting program's code is: looked at after every signature at the
// start, so that a tar whose last member is a ZIP stays a tar.
bool ZipByItsEnd(const ArchiveEnds& ends) { return EndsAsZip(ends) && !OpensWithLibarchive(ends.head); }

// What the bytes are named before any reader bids: a format known by its
// signature and not read, a part of an archive or one cut short, which a
// reader takes for damage, or for a whole archive when what is missing is
// only its directory.
std::optional<std::string> NamedBeforeAnyBid(const ArchiveEnds& ends) {
  if (std::optional<std::string> unread = UnreadFormatFailure(ends.head)) return unread;
  return PartialArchiveOf(ends);
}

}  // namespace

OpenedArchive OpenArchive(const ArchiveInput& input) {
  const std::vector<std::uint8_t> head = HeadOf(input);
  std::vector<std::uint8_t> tail;
  // Ends that cannot be read leave the reader to tell why.
  const ArchiveEnds ends = EndsOf(input, head, tail).value_or(ArchiveEnds{head, {}, 0});
  if (ends.size > 0) {
    if (std::optional<std::string> named = NamedBeforeAnyBid(ends)) return {nullptr, true, std::move(*named)};
  }
  OpenOwn own = OwnReader(ends);
  if (!own && ZipByItsEnd(ends)) own = OpenZipSource;
  if (own) {
    OpenedArchive opened;
    opened.isArchive = true;
    opened.source = own(input, opened.failure);
    return opened;
  }
  return OpenLibarchiveSource(input);
}

bool LooksLikeArchive(std::span<const std::uint8_t> head) {
  const ArchiveEnds ends{head, {}, 0};
  return UnreadFormatOf(head).has_value() || OwnReader(ends) != nullptr || StartsAsCheckedStream(head) ||
         OpensWithLibarchive(head);
}

MemberBid BidFor(const ArchiveEnds& ends) {
  if (std::optional<std::string> named = NamedBeforeAnyBid(ends)) return {true, std::move(*named)};
  const bool read = OwnReader(ends) != nullptr || StartsAsCheckedStream(ends.head) || OpensWithLibarchive(ends.head) ||
                    EndsAsZip(ends);
  return {read, {}};
}

}  // namespace qbbs

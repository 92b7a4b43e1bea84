#include "qbbsconf/archive/archive_formats.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "common/platform.h"
#include "qbbsconf/archive/arc_source.h"
#include "qbbsconf/archive/archive_extent.h"
#include "qbbsconf/archive/arj_source.h"
#ifdef QBBS_LIBARCHIVE
#include "qbbsconf/archive/libarchive_source.h"
#endif
#include "qbbsconf/archive/methods/little_endian.h"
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

std::optional<std::uint64_t> DosProgramImageSize(std::span<const std::uint8_t> head) {
  if (head.size() < 6 || head[0] != 'M' || head[1] != 'Z') return std::nullopt;
  const std::uint64_t lastPage = Little16(head, 2), pages = Little16(head, 4);
  return pages == 0 ? 0 : (pages - 1) * 512 + (lastPage == 0 ? 512 : lastPage);
}

namespace {

// What each format's bid is given: the bytes' ends, known before any bid.
using Bid = bool (*)(const ArchiveEnds&);
using Open = OpenedArchive (*)(const ArchiveInput&);

template <std::unique_ptr<MemberSource> (*open)(const ArchiveInput&, std::string&)>
OpenedArchive OpenOwn(const ArchiveInput& input) {
  OpenedArchive opened;
  opened.isArchive = true;
  opened.source = open(input, opened.failure);
  return opened;
}

#ifdef QBBS_LHASA
bool LhaBid(const ArchiveEnds& ends) { return HasLhaSignature(ends.head); }
#endif
bool ArjBid(const ArchiveEnds& ends) { return HasArjSignature(ends.head); }
bool ArcBid(const ArchiveEnds& ends) { return HasArcSignature(ends.head, ends.tail); }
bool ZipBid(const ArchiveEnds& ends) { return HasZipSignature(ends.head); }
// A self-extracting archive: a program's code, then the archive.
bool ArjAfterProgramBid(const ArchiveEnds& ends) { return ArjAfterProgram(ends.head).has_value(); }
#ifdef QBBS_LHASA
bool LhaAfterProgramBid(const ArchiveEnds& ends) { return LhaAfterProgram(ends.head).has_value(); }
#endif
bool ArcAfterProgramBid(const ArchiveEnds& ends) { return ArcAfterProgram(ends.head, ends.tail).has_value(); }
#ifdef QBBS_LIBARCHIVE
// A compressed stream that keeps a check is bid for whatever it holds:
// libarchive names its damage, or finds no archive in a whole stream.
bool LibarchiveBid(const ArchiveEnds& ends) {
  return StartsAsCheckedStream(ends.head) || OpensWithLibarchive(ends.head);
}
#endif

struct ArchiveFormat {
  std::string_view name;
  Bid bid;
  Open open;
};

// The formats in the order they bid, the first that takes the bytes
// reading them. LHA's comes before ARC's: a level 0 header of 26 bytes
// begins with ARC's mark, 0x1A. An archive after a self-extracting
// program's code is looked for only where no format takes the bytes from
// their start (libarchive's 7z, RAR and CAB find their own after a
// program), and a ZIP known only by its end record last of all, so that a
// tar whose last member is a ZIP stays a tar.
constexpr ArchiveFormat Formats[] = {
#ifdef QBBS_LHASA
    {"LHA", LhaBid, OpenOwn<OpenLhaSource>},
#endif
    {"ARJ", ArjBid, OpenOwn<OpenArjSource>},
    {"ARC", ArcBid, OpenOwn<OpenArcSource>},
    {"ZIP", ZipBid, OpenOwn<OpenZipSource>},
#ifdef QBBS_LIBARCHIVE
    {"libarchive", LibarchiveBid, OpenLibarchiveSource},
#endif
    {"ARJ after a program", ArjAfterProgramBid, OpenOwn<OpenArjSource>},
#ifdef QBBS_LHASA
    {"LHA after a program", LhaAfterProgramBid, OpenOwn<OpenLhaSource>},
#endif
    {"ARC after a program", ArcAfterProgramBid, OpenOwn<OpenArcSource>},
    {"ZIP by its end", EndsAsZip, OpenOwn<OpenZipSource>},
};

// The one walk that chooses a reader, for a file and for a member alike;
// null when no format takes the bytes.
const ArchiveFormat* FormatOf(const ArchiveEnds& ends) {
  for (const ArchiveFormat& format : Formats) {
    if (format.bid(ends)) return &format;
  }
  return nullptr;
}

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
  const ArchiveFormat* format = FormatOf(ends);
  if (format) return format->open(input);
#ifdef QBBS_LIBARCHIVE
  // libarchive tells why bytes that no format takes are none.
  return OpenLibarchiveSource(input);
#else
  return {};
#endif
}

bool LooksLikeArchive(std::span<const std::uint8_t> head) {
  return UnreadFormatOf(head).has_value() || FormatOf({head, {}, 0}) != nullptr;
}

MemberBid BidFor(const ArchiveEnds& ends) {
  if (std::optional<std::string> named = NamedBeforeAnyBid(ends)) return {true, std::move(*named)};
  return {FormatOf(ends) != nullptr, {}};
}

std::string_view ReaderOf(const ArchiveEnds& ends) {
  const ArchiveFormat* format = FormatOf(ends);
  return format ? format->name : std::string_view{};
}

std::vector<std::string_view> FormatsInBidOrder() {
  std::vector<std::string_view> names;
  for (const ArchiveFormat& format : Formats) names.push_back(format.name);
  return names;
}

}  // namespace qbbs

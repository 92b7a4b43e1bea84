// Which reader takes an archive: one table of formats (archive_formats.cpp),
// each entry its name, its bid and how it opens. A format's bid is the
// same code its listing uses to check its first header. One walk over the
// table, in its order, chooses the reader for a file and for a member
// alike; before any bid, a format known and not read, a part of a
// multi-volume archive and an archive cut short are named (archive_extent.h).
// LHA and LHarc go to liblhasa, ARJ, ARC and ZIP to qbbsconf's own readers,
// and every other format to libarchive; a build without libarchive
// (Windows) names the formats it and liblhasa read by their signatures
// instead (unread_formats.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/archive/member_source.h"

namespace qbbs {

// An archive's bytes: a regular file open as `fd` (left open, read from its
// start), or, with `fd` -1, bytes held in memory that outlive the reading.
struct ArchiveInput {
  int fd = -1;
  std::span<const std::uint8_t> bytes;
};

struct OpenedArchive {
  std::unique_ptr<MemberSource> source;  // null when not opened
  // False: no reader here takes the bytes for an archive.
  bool isArchive = false;
  // Set when the bytes are an archive that cannot be read: damaged from its
  // start, or of a format known by its signature and not read here ("an
  // archive of the WIM format, not read").
  std::string failure;
};

OpenedArchive OpenArchive(const ArchiveInput& input);

// The first bytes of the archive, at most HeadSize of them, for its
// signature to be looked at; fewer when it is shorter or cannot be read.
inline constexpr std::size_t HeadSize = 64 * 1024;
std::vector<std::uint8_t> HeadOf(const ArchiveInput& input);

// The size of the image of the DOS program whose header starts `head`
// ("MZ"), as its header gives it: where a self-extracting archive's own
// bytes start. Nothing when `head` starts no DOS program.
std::optional<std::uint64_t> DosProgramImageSize(std::span<const std::uint8_t> head);

// Whether `head`, the first bytes of a member, opens as an archive of a
// format read here (or is one known and not read, which is then named, or
// starts as a compressed stream whose damage is then named).
bool LooksLikeArchive(std::span<const std::uint8_t> head);

// What OpenArchive would make of a member's bytes, known by their ends
// (archive_extent.h), in the same walk: false when no reader takes them
// for an archive; `failure` set when they are one that is named and not
// read (a format known and not read, a part of a multi-volume archive, one
// cut short), before any reader bids.
struct ArchiveEnds;
struct MemberBid {
  bool isArchive = false;
  std::string failure;
};
MemberBid BidFor(const ArchiveEnds& ends);

// The name of the table's entry whose bid takes the bytes ("LHA", "ARJ",
// "ARC", "ZIP", "libarchive", "ZIP by its end"), empty for none; and the
// names in the order they bid. For tests, which pin the order.
std::string_view ReaderOf(const ArchiveEnds& ends);
std::vector<std::string_view> FormatsInBidOrder();

}  // namespace qbbs

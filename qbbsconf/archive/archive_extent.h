// Whether an archive's bytes reach as far as its own records say they do:
// a file that holds only a part of an archive (one volume of several, or
// an archive cut short) is named as such before any reader is asked, as
// readers otherwise take the part for damage, or for no archive at all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/zip_format.h"

namespace qbbs {

// What is known of the bytes: their first (`head`, as far as an ISO 9660
// image's primary volume descriptor at least, where there are so many) and
// their last (`tail`, up to TailBytes; the same bytes again in a short
// file), and how many there are.
struct ArchiveEnds {
  std::span<const std::uint8_t> head;
  std::span<const std::uint8_t> tail;
  std::uint64_t size = 0;
};
// A ZIP's end of central directory record and the longest comment after it.
inline constexpr std::size_t TailBytes = ZipEndSize + ZipMaxComment;

// "part 1 of a multi-volume archive: not read", "cut short: 20000 bytes of
// the 458752 its volume descriptor declares"; nothing when the records
// found say nothing against the bytes being a whole archive. Told by 7z's
// start header, ZIP's spanning signature and end record, ISO 9660's
// volume descriptor, CAB's header, and ARJ's main header (a volume that
// another follows, numbered by the name arj keeps in it) and first
// member's (one continued from the volume before).
std::optional<std::string> PartialArchiveOf(const ArchiveEnds& ends);

// Whether the bytes end as a ZIP does, in the end of its central directory
// (and a transfer's padding): a ZIP after a self-extracting program's code.
bool EndsAsZip(const ArchiveEnds& ends);

// The ends of an archive's input whose first bytes, HeadOf(input), are
// `head`, its last read into `tail` where it is a file; nothing when they
// cannot be read (the reader then tells why).
std::optional<ArchiveEnds> EndsOf(const ArchiveInput& input, std::span<const std::uint8_t> head,
                                  std::vector<std::uint8_t>& tail);

// The same for an archive's input whose first bytes, HeadOf(input), are
// `head`, reading its last; nothing as well when they cannot be read (the
// reader then tells why).
std::optional<std::string> PartialArchiveOf(const ArchiveInput& input, std::span<const std::uint8_t> head);

}  // namespace qbbs

// The archive formats that libarchive reads, under its compression filters:
// 7z, RAR, tar, cpio, CAB and ISO 9660, and a ZIP under a compression
// filter, read as a stream.
#pragma once

#include <cstdint>
#include <span>

#include "qbbsconf/archive/archive_formats.h"

namespace qbbs {

OpenedArchive OpenLibarchiveSource(const ArchiveInput& input);

// Whether `head` starts with the signature of a compressed stream that
// keeps a check of its bytes (gzip, bzip2, xz, lzip, zstd): such a file
// is damaged, not some other file, when no format finds an archive in it
// and its stream fails its check.
bool StartsAsCheckedStream(std::span<const std::uint8_t> head);

// Whether libarchive takes `head`, the first bytes of a member, for an
// archive of one of those formats.
bool OpensWithLibarchive(std::span<const std::uint8_t> head);

}  // namespace qbbs

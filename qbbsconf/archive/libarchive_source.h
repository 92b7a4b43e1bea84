// The archive formats that libarchive reads, under its compression filters:
// ZIP, 7z, RAR, tar, cpio, CAB and ISO 9660.
#pragma once

#include <cstdint>
#include <span>

#include "qbbsconf/archive/archive_formats.h"

namespace qbbs {

OpenedArchive OpenLibarchiveSource(const ArchiveInput& input);

// Whether libarchive takes `head`, the first bytes of a member, for an
// archive of one of those formats.
bool OpensWithLibarchive(std::span<const std::uint8_t> head);

}  // namespace qbbs

// ZIP archives, read by qbbsconf's own reader from the archive's records
// (zip_directory.h): the members in the central directory's order, each
// decoded by the method table's decoder (zip_members.h), a member that
// is passed over not decoded at all.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/member_source.h"

namespace qbbs {

// Whether `head`, an archive's first bytes, starts as a ZIP does: with a
// local header (after PKZIP's "PK00", where it wrote one), or with the end
// record of an archive of no member.
bool HasZipSignature(std::span<const std::uint8_t> head);

// The members of the ZIP archive `input`, which must be at hand to be read
// at any offset (a file, or bytes in memory). Damage to its records is
// given by the first Next, a member's by its Read.
std::unique_ptr<MemberSource> OpenZipSource(const ArchiveInput& input, std::string& failure);

}  // namespace qbbs

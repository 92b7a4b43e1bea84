// ARJ archives, read by qbbsconf's own listing and decoders (methods 0 to
// 4): no library here reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/member_source.h"

namespace qbbs {

// Whether `head`, an archive's first bytes, starts as ARJ's main header
// does: its mark, a header size ARJ allows and the main header's file type.
// Its CRC-32 is not asked for: a main header that fails it is a damaged
// ARJ archive, not some other file.
bool HasArjSignature(std::span<const std::uint8_t> head);

// The members of the ARJ archive `input`; null, with `failure` set, when
// its bytes cannot be had. Damage found in the listing is given by the
// first Next, a member's by its Read.
std::unique_ptr<MemberSource> OpenArjSource(const ArchiveInput& input, std::string& failure);

}  // namespace qbbs

// LHA and LHarc archives (and those of LArc and PMarc, which share their
// headers), read through liblhasa: its header reader and its decoders, each
// member's bytes checked against the CRC-16 of its header.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/member_source.h"

namespace qbbs {

// Whether `head`, an archive's first bytes, opens with an LHA header of
// level 0 to 3: a method "-lh?-", "-lz?-" or "-pm?-" at offset 2 and a
// header size that holds the name it declares (with a level 0 or 1 header
// whole in `head`, its checksum too). A self-extracting archive, whose
// program comes before its first header, is not taken.
bool HasLhaSignature(std::span<const std::uint8_t> head);

// The members of the LHA archive in `input`, which HasLhaSignature took;
// null, with `failure` set, when it cannot be read from its start.
std::unique_ptr<MemberSource> OpenLhaSource(const ArchiveInput& input, std::string& failure);

}  // namespace qbbs

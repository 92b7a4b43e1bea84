// LHA and LHarc archives (and those of LArc and PMarc, which share their
// headers), read through liblhasa: its header reader and its decoders, each
// member's bytes checked against the CRC-16 of its header.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/member_source.h"

namespace qbbs {

// Whether `head`, an archive's first bytes, opens with an LHA header: a
// method "-lh?-", "-lz?-" or "-pm?-" at offset 2. What else the first
// header holds is not asked for: one whose level, size or checksum is
// wrong is a damaged LHA archive, not some other file. A self-extracting
// archive, whose program comes before its first header, is taken by
// LhaAfterProgram.
bool HasLhaSignature(std::span<const std::uint8_t> head);

// Where the first header of an LHA archive after a DOS program's code
// ("MZ") lies, as a self-extracting archive's does, as lhasa looks past
// the program: the first method name in `head` whose level 0 or 1 header's
// checksum holds. Nothing otherwise. (The self-extractors of LHA and
// LHarc write level 0 and 1 headers.)
std::optional<std::size_t> LhaAfterProgram(std::span<const std::uint8_t> head);

// The members of the LHA archive in `input`, which HasLhaSignature or
// LhaAfterProgram took;
// null, with `failure` set, when it cannot be read from its start (its
// first header damaged among the reasons).
std::unique_ptr<MemberSource> OpenLhaSource(const ArchiveInput& input, std::string& failure);

}  // namespace qbbs

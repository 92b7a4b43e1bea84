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
#include "qbbsconf/archive/lha_header.h"
#include "qbbsconf/archive/member_source.h"

namespace qbbs {

// The members of the LHA archive in `input`, which HasLhaSignature or
// LhaAfterProgram took;
// null, with `failure` set, when it cannot be read from its start (its
// first header damaged among the reasons).
std::unique_ptr<MemberSource> OpenLhaSource(const ArchiveInput& input, std::string& failure);

}  // namespace qbbs

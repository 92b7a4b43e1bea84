// ARJ archives, read by qbbsconf's own listing and decoders (methods 0 to
// 4): no library here reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/member_source.h"

namespace qbbs {

// Whether `head`, an archive's first bytes, starts as ARJ's main header
// does: its mark, a header size ARJ allows, and then the CRC-32 of the
// header's fields, or, where it fails, fields of which at most one is
// unlike a main header's (its fixed fields' size, its versions, its host
// system, its file type); where the size is what was damaged, the CRC-32
// of fields of another size. A main header damaged so is a damaged ARJ
// archive, named by the listing, not some other file.
bool HasArjSignature(std::span<const std::uint8_t> head);

// Where the main header of an ARJ archive after a program's code lies, as
// a self-extracting archive's does (after DOS's "MZ" header, or the ELF
// header of arj's own on Unix): the first mark in `head` past the
// program's header whose fields' CRC-32 holds and that names itself a main
// header, as arj looks for it. Nothing where `head` starts no program.
std::optional<std::size_t> ArjAfterProgram(std::span<const std::uint8_t> head);

// The members of the ARJ archive `input`, from its start or after a
// program's code; null, with `failure` set, when
// its bytes cannot be had. Damage found in the listing is given by the
// first Next, a member's by its Read.
std::unique_ptr<MemberSource> OpenArjSource(const ArchiveInput& input, std::string& failure);

}  // namespace qbbs

// ARC archives (and those of the compatible archivers of its day), read by
// qbbsconf's own listing and decoders (methods 1 to 9): no library here
// reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/member_source.h"

namespace qbbs {

// Whether `head`, an archive's first bytes, holds a first ARC header that
// could be one: its mark 0x1A is a weak signature, which many a file has,
// so the whole header is looked at (a method of ARC's or its successors',
// a name of printable bytes ended within its 13, or a DOS name of 12 whose
// end was lost, a packed size within what is read of an archive, the same
// size unpacked when stored). Sizes unlike those are taken for damage
// where `tail`, the archive's last bytes, ends with ARC's end marker.
bool HasArcSignature(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail = {});

// Where an ARC archive after a DOS program's code starts, as a
// self-extracting archive's does: at the end of the program's image, which
// its "MZ" header gives, a header that HasArcSignature takes, the archive
// ending with ARC's end marker. Nothing otherwise.
std::optional<std::size_t> ArcAfterProgram(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail);

// The members of the ARC archive `input`, from its start or after a DOS
// program's code; null, with `failure` set, when
// its bytes cannot be had. Damage found in the listing is given by the
// first Next, a member's by its Read.
std::unique_ptr<MemberSource> OpenArcSource(const ArchiveInput& input, std::string& failure);

}  // namespace qbbs

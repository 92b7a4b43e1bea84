// The headers of LHA and LHarc archives (and of LArc's and PMarc's, which
// share them), known without liblhasa: the signature an archive starts
// with and what is wrong with its first header. The Windows build, which
// reads no LHA archive, names one by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qbbs {

// Whether `name`, five bytes, is a method's name: "-lh?-", "-lz?-" or
// "-pm?-".
bool IsLhaMethodName(std::span<const std::uint8_t> name);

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

// What is wrong with the first header, whose method HasLhaSignature took:
// a level liblhasa does not know, a size that cannot hold the header's
// fields, or (with a level 0 or 1 header whole in `head`) a checksum that
// does not match; empty when nothing is.
std::string LhaFirstHeaderProblem(std::span<const std::uint8_t> head);

// A level 0 or 1 header's size is one byte, and its size and checksum come
// before what it counts.
inline constexpr std::size_t LhaMaxLevel1HeaderSize = 255 + 2;

}  // namespace qbbs

// Archive and compression formats that qbbsconf knows by their signature
// and does not read, so that a file of one is named instead of passed over
// as a file of no archive format; in a build without libarchive and
// liblhasa (Windows), the formats those read as well, named as ones this
// build does not read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qbbs {

// The name of the format whose signature `head`, a file's first bytes,
// starts with ("WIM", "xar", "lzop"); nothing for any other bytes.
std::optional<std::string> UnreadFormatOf(std::span<const std::uint8_t> head);

// Why such a file is not read, as a message gives it: "an archive of the
// WIM format, which qbbsconf does not read", "compressed with lzop, which
// qbbsconf does not read", "an LHA archive, which the Windows build of
// qbbsconf does not read"; nothing for any other bytes.
std::optional<std::string> UnreadFormatFailure(std::span<const std::uint8_t> head);

}  // namespace qbbs

// The ZIP methods that libarchive refuses and qbbsconf's own decoders read
// (shrink, implode and Deflate64), and the names of those no one here
// reads: a member is unpacked from the archive's own records, its local
// header and its central directory entry, and checked against its CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qbbsconf/archive/input_reader.h"
#include "qbbsconf/archive/methods/unpacked.h"
#include "qbbsconf/archive/zip_directory.h"

namespace qbbs {

// The most bytes of one member that the decoders here give: as much as the
// largest archive inside an archive that is opened, and more than any
// board file.
inline constexpr std::size_t MaxOwnMethodMember = std::size_t{32} << 20;

// Whether qbbsconf's own decoders read the method.
bool ReadsZipMethod(std::uint16_t method);

// "shrink (method 1)", "reduce (method 3)", "method 14".
std::string ZipMethodName(std::uint16_t method);

// The member of `entry`, found in `directory` (whose central directory
// ends its bytes), unpacked; or why it cannot be: a method not read here,
// a declared size past MaxOwnMethodMember, a local header unlike the
// directory's entry, a damaged stream or a CRC-32 that fails.
Unpacked UnpackZipMember(InputReader& input, const ZipDirectory& directory, const ZipEntry& entry);

}  // namespace qbbs

// What libarchive says of an archive it cannot read, put in words the user
// can act on: a codec named by its number gets its name, a compression this
// build leaves out says so, and no reason at all gets the likely ones.
#pragma once

#include <string>
#include <string_view>

struct archive;

namespace qbbs {

struct LibarchiveError {
  std::string_view text;  // archive_error_string; empty when libarchive set none
  int format = 0;         // archive_format once the format is known, otherwise 0
};

// The line that tells why the archive cannot be read, after its name.
std::string ArchiveErrorLine(const LibarchiveError& error);

// The same for the error libarchive holds for `a` now.
std::string ArchiveErrorLine(struct archive* a);

}  // namespace qbbs

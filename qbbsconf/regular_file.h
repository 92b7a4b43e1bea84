// Opening the files of a collection for reading: read-only, and only a
// regular file, so that a FIFO or a device never makes a walk wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qbbs {

// The descriptor of the regular file at `path`, or -1 with `problem` set
// ("PATH: cannot be read (reason)"). With `followLink` false a symbolic link
// is not followed and counts as no regular file.
int OpenRegularFile(const std::string& path, bool followLink, std::string& problem);

// The bytes of a board file, at most MaxBoardFileSize of them; nothing, with
// `problem` set, for a larger file or one that cannot be read.
std::optional<std::vector<std::uint8_t>> ReadBoardFileAt(const std::string& path, std::string& problem);

}  // namespace qbbs

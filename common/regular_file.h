// Reading a whole input file that must be a regular one, without ever
// waiting on a named pipe or a device that has nothing to give.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/file_replace.h"

namespace qbbs::platform {

// Opens `path` for reading without waiting, and keeps it only when it is a
// regular file. -1 when it cannot be opened (`error` set) or is of another
// kind (`kind` tells which, `error` 0). With `followLink` false a symbolic
// link is not followed and cannot be opened (on systems that have them).
int OpenRegularFile(const std::string& path, FileKind& kind, int& error, bool followLink = true);

// Opens `path` for reading, as any input is opened (a named pipe waits
// for its writer). -1 with `error` set when it cannot.
int OpenInput(const std::string& path, int& error);

// Reads from `fd` until it ends, at most `limit` bytes: nothing more is
// read, so that an endless stream takes no more memory than that. Sets
// `tooLarge` when there is more. Nothing, with `error` set, when a read
// fails.
std::optional<std::string> ReadUpTo(int fd, std::size_t limit, bool& tooLarge, int& error);

// One read of at most `want` bytes into `buffer`, waiting for them on a
// descriptor left non-blocking: how many were read (0 at the end), or -1
// with `error` set.
long ReadSome(int fd, char* buffer, std::size_t want, int& error);

}  // namespace qbbs::platform

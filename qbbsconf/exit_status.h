// qbbsconf's exit statuses other than 0 (done).
#pragma once

namespace qbbs {

// A file could not be read or written, or the run could not get what it
// needs.
inline constexpr int Failed = 1;
// A wrong command line, or a document with problems; nothing is written.
inline constexpr int WrongUse = 2;

}  // namespace qbbs

// The document that import writes a board from and check only checks: read
// whole, at most MaxDocumentSize bytes, from a file or standard input, and
// checked whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs {

// The largest document read: a few times the largest that any board
// within MaxBoardFileSize gives, so that an endless stream ends early.
inline constexpr std::size_t MaxDocumentSize = 32 << 20;

// How a command ends: its exit status and the problems to name, each a
// message line.
struct CommandEnd {
  int status = 0;
  std::vector<std::string> problems;
};

// The board of the document `file` ("-": standard input); nothing, with
// how the command ends, when there is none: status 1 when the document
// cannot be read or changed while it was read, 2 when it is too large or
// has problems (every one, each with its place).
struct DocumentBoard {
  std::optional<Board> board;
  CommandEnd end;
};
DocumentBoard ReadDocumentBoard(const std::string& file);

}  // namespace qbbs

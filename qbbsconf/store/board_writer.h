// Writing a board's files into a folder, all of them or none.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs {

// What an import may replace besides absent files.
struct Replacing {
  bool existing = false;  // regular files that the folder holds already
  // A symbolic link is replaced through it: the file it leads to, which
  // must be a board file's name in the same folder, is replaced and the
  // link stays. Without it, an import refuses every link.
  bool throughLinks = false;
};

// Writes every file of `board` into `directory`, all of them or none: with
// the folder locked against other imports, every target is checked (a
// regular file or absent, as `replacing` allows), each file is written
// under a temporary name beside its target with the access of the file it
// replaces, and the temporaries are renamed into place, each old file kept
// under a second name until all are in place, so that a rename that fails
// puts the old files back; all that, also when the run is stopped at any
// instant, through the journal (qbbsconf/store/board_journal.h) that the next
// run finds: an import stopped before is finished or undone first.
struct BoardWritten {
  std::vector<std::string> problems;     // empty when all files are in place
  std::optional<std::string> recovered;  // what was done of an import stopped before
};
BoardWritten WriteBoard(const std::string& directory, const Board& board, const Replacing& replacing);

}  // namespace qbbs

// Writing a board's files into a folder, all of them or none, and finishing
// or undoing an import stopped there before.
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

// Writes every file of `board` into `directory`, all of them or none: the
// folder is opened once and locked against every other run, an import
// stopped before is finished or undone first, every target is checked (a
// regular file or absent, as `replacing` allows), each file is written
// under a temporary name beside its target with the access of the file it
// replaces, and the temporaries are renamed into place, each old file kept
// under a second name until all are in place, so that a rename that fails
// puts the old files back; all that, also when the run is stopped at any
// instant, through the journal (qbbsconf/store/board_journal.h).
struct BoardWritten {
  std::vector<std::string> problems;   // empty when all files are in place
  std::vector<std::string> recovered;  // what was done of an import stopped before
};
BoardWritten WriteBoard(const std::string& directory, const Board& board, const Replacing& replacing);

// Finishes or undoes the import stopped in `directory`, as WriteBoard does
// first: `recovered` says what was done (nothing, when there was nothing
// to do), `problems` what kept it from being done.
BoardWritten RecoverBoard(const std::string& directory);

}  // namespace qbbs

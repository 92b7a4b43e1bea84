// Writing a board's files into a folder, all of them or none.
#pragma once

#include <string>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs {

// How long an import waits for another one into the same folder to end.
inline constexpr int FolderLockSeconds = 10;

// Writes every file of `board` into `directory`, all of them or none: with
// the folder locked against other imports, every target is checked (a
// regular file, replaced only with `force`, or absent), each file is written
// under a temporary name beside its target with the access of the file it
// replaces, and the temporaries are renamed into place, each old file kept
// under a second name until all are in place, so that a rename that fails
// puts the old files back. Returns the problems, empty when all files are
// in place.
std::vector<std::string> WriteBoard(const std::string& directory, const Board& board, bool force);

}  // namespace qbbs

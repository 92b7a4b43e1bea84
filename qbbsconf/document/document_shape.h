// How the document goes over the board's files, the records that the
// report programs read (QUICKCFG.DAT only its first, as one object rather
// than a list); and the names of the members beside them.
#pragma once

#include <cstddef>
#include <string_view>

#include "board/board_files.h"
#include "qbbsconf/document/board_document.h"

namespace qbbs {

// The member that holds, for each file, the bytes after the last record
// that the document shows.
inline constexpr std::string_view TailsMember = "bytesPastLastRecord";
// The member that holds how many records each list's file holds.
inline constexpr std::string_view RecordCountsMember = "recordCounts";
// The member of a listed record that holds its number.
inline constexpr std::string_view NumberMember = "number";

// Every one of the board's files (board/board_files.h) with its words, in
// document order: visit(file, kind, position).
template <class Visit>
void ForEachFile(Visit&& visit) {
  VisitBoardFiles([&](const auto& file) { visit(file, BoardFileKinds[file.position], file.position); });
}

}  // namespace qbbs

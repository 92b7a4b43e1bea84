// What writing one board over another would change, in the document's
// words: for each file the new board holds, the members of its records
// that differ, the records added and removed, and the counts of records
// before and after; or that the file would be new, or is unchanged.
#pragma once

#include <string>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs {

// One line for each change, in the order of the board's files and of
// their records: "MSGCFG.DAT: message area 1: areaName", "MSGCFG.DAT: 12
// message areas in use before, 13 after", "FILECFG.DAT: unchanged". A file
// of `before` that `after` lacks is left as it is, and said so.
std::vector<std::string> BoardChanges(const Board& before, const Board& after);

}  // namespace qbbs

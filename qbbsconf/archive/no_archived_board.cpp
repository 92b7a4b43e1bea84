// A build without libarchive: naming an archive says so.
#include "qbbsconf/archive/archived_board.h"

namespace qbbs {

FoundBoard ReadArchivedBoard(const ArchiveOperand&) {
  FoundBoard found;
  found.problems.emplace_back(NoArchivesMessage);
  return found;
}

}  // namespace qbbs

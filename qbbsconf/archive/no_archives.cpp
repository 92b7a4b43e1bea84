// A build without libarchive: naming an archive, or `find`, says so.
#include <iostream>

#include "qbbsconf/archive/archive_commands.h"

namespace qbbs {

FoundBoard ReadArchivedBoard(const ArchiveOperand&) {
  FoundBoard found;
  found.problems.emplace_back(NoArchivesMessage);
  return found;
}

int FindBoards(const std::vector<std::string>&) {
  std::cerr << "qbbsconf: " << NoArchivesMessage << '\n';
  return 1;
}

}  // namespace qbbs

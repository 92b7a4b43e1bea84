// A build without libarchive: `find`, which looks into archives, says so.
#include "qbbsconf/archive/archived_board.h"
#include "qbbsconf/exit_status.h"
#include "qbbsconf/find_command.h"
#include "qbbsconf/messages.h"

namespace qbbs {

int FindBoards(const std::vector<std::string>&, const FindOptions&, const StandardOutput&) {
  return Complain({std::string(NoArchivesMessage)}, Failed);
}

}  // namespace qbbs

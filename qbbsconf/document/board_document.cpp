#include "qbbsconf/document/board_document.h"

#include "common/locate.h"

namespace qbbs {

std::optional<std::size_t> BoardKindOf(std::string_view name) {
  for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
    if (SameNameIgnoringCase(name, BoardFileKinds[i].fileName)) return i;
  }
  return std::nullopt;
}

}  // namespace qbbs

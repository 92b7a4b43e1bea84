#include "qbbsconf/board_file_path.h"

#include "common/platform.h"
#include "qbbsconf/document/board_document.h"

namespace qbbs {

std::string_view BaseNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of(platform::TrailingSeparators);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string FolderOfPath(std::string_view path) {
  std::size_t separator = path.find_last_of(platform::TrailingSeparators);
  if (separator == std::string_view::npos) return ".";
  // "board//QUICKCFG.DAT" is in "board"; "/QUICKCFG.DAT" in the root.
  const std::size_t end = path.find_last_not_of(platform::TrailingSeparators, separator);
  // The root of a drive ("C:\\QUICKCFG.DAT") keeps its separator too.
  if (end == std::string_view::npos || path[end] == ':') return std::string(path.substr(0, separator + 1));
  return std::string(path.substr(0, end + 1));
}

bool NamesBoardFile(std::string_view path) { return BoardKindOf(BaseNameOf(path)).has_value(); }

}  // namespace qbbs

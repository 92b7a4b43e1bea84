// `qbbsconf export ARCHIVE[:FOLDER]`: the board that an archive holds, as
// the export of its unpacked folder would give it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/archive/archive_operand.h"
#include "qbbsconf/document/board_document.h"

namespace qbbs {

// What a build without libarchive says when an archive is named.
inline constexpr std::string_view NoArchivesMessage = "archives are not supported in this build";

// A board read whole from an archive: the bytes of each file found, and the
// problems met, each a message line.
struct FoundBoard {
  Board board;
  std::vector<std::string> problems;
};

// The board that an operand names. Without FOLDER, the one folder of the
// archive (and of those inside it) that holds board files.
FoundBoard ReadArchivedBoard(const ArchiveOperand& operand);

}  // namespace qbbs

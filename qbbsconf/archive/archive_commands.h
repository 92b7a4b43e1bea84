// The commands that read boards where archivists keep them: `export` of a
// board inside an archive, and `find` over folders and the archives in them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/store/board_files.h"

namespace qbbs {

// What a build without libarchive says when an archive is named.
inline constexpr std::string_view NoArchivesMessage = "archives are not supported in this build";

// An operand ARCHIVE[:INSIDE]: the archive's path and, when given, what
// follows the first ':' after it, the folder of the board (behind the member
// path of each archive inside it, each followed by ':').
struct ArchiveOperand {
  std::string archive;
  std::optional<std::string> inside;
};

// How an operand of `export` is told apart: a path that names a folder is a
// folder, as it always was; one that names any other existing file (a
// symbolic link followed) is an archive; otherwise, when the text before one
// of its ':' names such a file, the first of them is the archive and the
// rest is INSIDE. Anything else is taken for a folder.
std::optional<ArchiveOperand> ArchiveOperandOf(const std::string& operand);

// The board that an operand names, or the problems, each a message line.
// Without FOLDER, the one folder of the archive (and of
// those inside it) that holds board files.
FoundBoard ReadArchivedBoard(const ArchiveOperand& operand);

// `find`: writes one JSON line on standard output for each board in the
// folders and archives under `paths`. Returns the exit status: 0 when
// everything was looked at, 1 when anything was skipped (each named on
// standard error) or the output could not be written.
int FindBoards(const std::vector<std::string>& paths);

}  // namespace qbbs

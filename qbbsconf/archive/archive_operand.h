// How an operand of `export` names a board inside an archive.
#pragma once

#include <optional>
#include <string>

namespace qbbs {

// An operand ARCHIVE[:INSIDE]: the archive's path and, when given, what
// follows the first ':' after it, the folder of the board (behind the member
// path of each archive inside it, each followed by ':').
struct ArchiveOperand {
  std::string archive;
  std::optional<std::string> inside;
  // INSIDE as the operand gives it, where `inside` is the text with each
  // %HH taken back to its byte: tried when `inside` names no folder there
  // (a name typed by hand that holds such a triple).
  std::optional<std::string> insideAsGiven{};
};

// How an operand of `export` is told apart: a path that names a folder is a
// folder, as it always was; one that names any other existing file (a
// symbolic link followed) is an archive; otherwise, when the text before one
// of its ':' names such a file, the first of them is the archive and the
// rest is INSIDE. Anything else is taken for a folder.
std::optional<ArchiveOperand> ArchiveOperandOf(const std::string& operand);

// The operand of `export` as it is read: the folder `folder`, or a board
// in `archive`. An operand is read first with each %HH taken back to its
// byte, as `find` writes a location (qbbsconf/store/location_text.h), and
// as it is given where that names no folder and no file.
struct ExportOperand {
  std::string folder;
  std::optional<ArchiveOperand> archive;
};
ExportOperand ExportOperandOf(const std::string& operand);

}  // namespace qbbs

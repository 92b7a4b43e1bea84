// The document that import writes a board from and check only checks: read
// where the system maps it when it is a regular file, otherwise as a stream,
// at most MaxDocumentSize bytes, and checked whole in place, the same way
// for both.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs {

// The largest document read: a few times the largest that any board
// within MaxBoardFileSize gives, so that an endless stream ends early.
inline constexpr std::size_t MaxDocumentSize = 32 << 20;

// How a command ends: its exit status and the problems to name, each a
// message line.
struct CommandEnd {
  int status = 0;
  std::vector<std::string> problems;
};

// What is done with the files of a document that has no problem. `done` is
// told of each stretch of the document's text that is no longer needed;
// `changed` gives the problem when the document is no longer as it was
// read, empty while it is (as WriteBoard takes them).
using DocumentUse = std::function<CommandEnd(const ImportedFiles& files,
                                             const std::function<void(const char* from, const char* to)>& done,
                                             const std::function<std::string()>& changed)>;

// Reads the document `file` ("-": standard input), checks it whole and,
// when it has no problem, hands its files to `use`, the document's text
// still readable meanwhile. Ends with status 1 when the document cannot be
// read or changed while it was read, 2 when it is too large or has
// problems (every one, each with its place), otherwise as `use` ends.
CommandEnd WithDocument(const std::string& file, const DocumentUse& use);

}  // namespace qbbs

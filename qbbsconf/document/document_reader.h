// Reads a document's text into the files it describes: the text is parsed
// once into one tree, every member of the tree is checked, and each file is
// built from it with the record layouts.
#pragma once

#include <string>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs {

// The files that a document describes, or the problems that it has, each a
// line naming its place.
struct ImportedBoard {
  Board board;
  std::vector<std::string> problems;
  // The one problem begins with its place in the text, "LINE:COLUMN: ";
  // otherwise each begins with the member it is about.
  bool placedInText = false;
};

// A text that is no JSON document has one problem, beginning with its line
// and column ("2:13: not a JSON document: ...", "1:25: the document ends
// early" where the text stops before the document does): a parse error, lists and objects nested more than 64 deep, a
// text that is not UTF-8, a NUL byte. A member given twice in one object makes the document ambiguous: every one is
// named, and only they are. Otherwise every problem of every member is named, in the document's order.
ImportedBoard ImportDocument(const std::string& text);

}  // namespace qbbs

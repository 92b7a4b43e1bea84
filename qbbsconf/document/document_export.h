// The document of a board: its files' records as JSON objects, written in
// one pass over the bytes of each file.
#pragma once

#include <string>

#include "qbbsconf/document/board_document.h"
#include "qbbsconf/document/document_writer.h"

namespace qbbs {

// The document of `board`, indented by two spaces, handed to `sink` in
// pieces as it is written; with `oneLine`, on one line, as a line of JSON
// Lines holds it. Each list holds the records in use (not all zero bytes),
// each under its number; each file's record count and the bytes past its
// last record are kept, so that the files are rebuilt exactly. False when
// `sink` failed.
bool WriteDocument(const Board& board, const DocumentWriter::Sink& sink, bool oneLine = false);

// The same document as the next value of `out`.
void WriteBoardDocument(DocumentWriter& out, const Board& board);

// The document of `board` as one text, ending with a line end.
std::string ExportDocument(const Board& board);
// The same document on one line, without a line end.
std::string OneLineDocument(const Board& board);

}  // namespace qbbs

// The document of a board: its files' records as JSON objects, written in
// one pass over the bytes of each file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// How many bytes of a board file of the kind `kind` (its index in
// BoardFileKinds), `size` bytes long, lie past the last record that the
// document shows, kept under bytesPastLastRecord: those of a file that is
// not a whole number of its records, or one longer than the records read
// (QUICKCFG.DAT: not its one record exactly). Nothing when the file is its
// records exactly.
std::optional<std::size_t> BytesPastRecords(std::size_t kind, std::size_t size);

// The line that says so, after `where` (the folder or archive the board is
// in; empty when none is named): "board: MSGCFG.DAT is 1000 bytes, not a
// whole number of its 148-byte records: the document keeps the 112 bytes
// past the last whole record under bytesPastLastRecord". Empty when the
// file is its records exactly.
std::string PastRecordsNote(std::string_view where, std::size_t kind, std::size_t size);

// The document of `board` as one text, ending with a line end.
std::string ExportDocument(const Board& board);
// The same document on one line, without a line end.
std::string OneLineDocument(const Board& board);

}  // namespace qbbs

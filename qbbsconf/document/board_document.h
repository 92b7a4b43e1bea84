// The JSON document of a board's four configuration files, and the files
// that a document describes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "board/board_files.h"
#include "qbbsconf/document/document_writer.h"
#include "qbbsconf/document/json_values.h"

namespace qbbs {

// How the document names each of the board's files (board/board_files.h):
// its member, how problems name it and one of its records.
struct DocumentWords {
  std::string_view section;  // its member of the document, "messageAreas"
  std::string_view place;    // how problems name it, "message areas"
  std::string_view record;   // how problems name one of its records, "message area" (5)
};
template <class Record>
inline constexpr DocumentWords WordsFor = {};
template <>
inline constexpr DocumentWords WordsFor<ConfigRecord> = {"systemConfiguration", "system configuration",
                                                         "system configuration"};
template <>
inline constexpr DocumentWords WordsFor<MsgAreaRecord> = {"messageAreas", "message areas", "message area"};
template <>
inline constexpr DocumentWords WordsFor<FileAreaRecord> = {"fileAreas", "file areas", "file area"};
template <>
inline constexpr DocumentWords WordsFor<EventRecord> = {"events", "events", "event"};

// Each of the board's files with its words, in the order of the board's
// files, which is the document's order.
struct BoardFileKind : DocumentWords {
  std::string_view fileName;  // "MSGCFG.DAT"
};
inline constexpr std::array<BoardFileKind, BoardFileCount> BoardFileKinds = [] {
  std::array<BoardFileKind, BoardFileCount> kinds{};
  VisitBoardFiles([&](const auto& file) {
    kinds[file.position] = {WordsFor<typename std::remove_cvref_t<decltype(file)>::RecordType>, file.name};
  });
  return kinds;
}();

// The index in BoardFileKinds of the file named `name` in any letter case.
std::optional<std::size_t> BoardKindOf(std::string_view name);

// The bytes of each file, in the order of BoardFileKinds; nothing for a file
// that is absent.
using Bytes = std::vector<std::uint8_t>;
using Board = std::array<std::optional<Bytes>, BoardFileKinds.size()>;

// The largest file a document describes.
inline constexpr std::size_t MaxBoardFileSize = 1 << 20;

// The text that "format" holds in every document written, and the earlier
// format that is still read: its lists hold every record, numbered by their
// place in the list.
inline constexpr std::string_view DocumentFormat = "qbbsconf 2";
inline constexpr std::string_view FirstDocumentFormat = "qbbsconf 1";

// The document of `board`, indented by two spaces, ending with a line end.
// Each list holds the records in use (not all zero bytes), each under its
// number; each file's record count and the bytes past its last record are
// kept, so that the files are rebuilt exactly.
std::string ExportDocument(const Board& board);
// The same document on one line, without a line end, as a line of JSON
// Lines holds it.
std::string OneLineDocument(const Board& board);

// The same document, handed to `sink` in pieces as it is written. `file(i)`
// gives the bytes of file i of BoardFileKinds, nothing when it is absent;
// it may be asked for a file twice (its records, then the bytes past
// them), and the bytes it gives are used only until it is asked again.
// False when `sink` failed, or when a file asked for twice was not given
// again with its length.
using FileBytes = std::function<const Bytes*(std::size_t index)>;
bool ExportDocument(const FileBytes& file, const DocumentWriter::Sink& sink, bool oneLine = false);

// The files that a document describes, or the problems that it has, each a
// line naming its place.
struct ImportedBoard {
  Board board;
  std::vector<std::string> problems;
};
ImportedBoard ImportDocument(const std::string& text);

// A file as the document describes it: the bytes of its records, then the
// bytes past them, kept as the document's hexadecimal text (checked
// already) and decoded only as the file is written.
struct ImportedFile {
  Bytes records;
  std::string_view tailHex;
  // Whether tailHex lies in the document's text, rather than among its
  // kept texts.
  bool tailInText = true;

  std::size_t Size() const { return records.size() + tailHex.size() / 2; }
  // Hands the file's bytes to `write` in pieces, telling `done` of each
  // stretch of the document's text it has decoded; false when `write`
  // failed.
  bool Write(const std::function<bool(std::span<const std::uint8_t>)>& write,
             const std::function<void(const char* from, const char* to)>& done) const;
};
using ImportedFiles = std::array<std::optional<ImportedFile>, BoardFileKinds.size()>;
struct ImportedDocument {
  ImportedFiles files;
  std::vector<std::string> problems;
  // The texts of bytes past the records that the reader decoded from
  // escapes, which the files refer to.
  std::list<std::string> keptTexts;
};

// Reads the document in `text` in place: the reader changes it, and the
// byte after it is zero. The files' bytes past their records are read
// again from `text` when they are written. `done(from, to)` is told of each
// stretch of `text` that the reader has read; after it, the stretch may
// read again as it was before the reader changed it. `original` gives the
// text as it was before, asked for only to name the line and column of a
// text that is no JSON document.
ImportedDocument ReadDocumentInPlace(std::span<char> text,
                                     const std::function<void(const char* from, const char* to)>& done,
                                     const std::function<std::string_view()>& original);

}  // namespace qbbs

// The JSON document of a board's four configuration files, and the files
// that a document describes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/json_values.h"

namespace qbbs {

// The configuration files in document order.
struct BoardFileKind {
  std::string_view fileName;  // "MSGCFG.DAT"
  std::string_view section;   // its member of the document, "messageAreas"
  std::string_view place;     // how problems name it, "message areas"
};
inline constexpr std::array<BoardFileKind, 4> BoardFileKinds = {{
    {"QUICKCFG.DAT", "systemConfiguration", "system configuration"},
    {"MSGCFG.DAT", "messageAreas", "message areas"},
    {"FILECFG.DAT", "fileAreas", "file areas"},
    {"EVENTCFG.DAT", "events", "events"},
}};

// The bytes of each file, in the order of BoardFileKinds; nothing for a file
// that is absent.
using Board = std::array<std::optional<std::vector<std::uint8_t>>, BoardFileKinds.size()>;

// The largest file a document describes.
inline constexpr std::size_t MaxBoardFileSize = 1 << 20;

// The text that "format" holds in every document.
inline constexpr std::string_view DocumentFormat = "qbbsconf 1";

// The document of `board`, indented by two spaces, ending with a line end.
// Each file's records that the report programs read are objects of named
// fields; bytes past the last of them are kept as hexadecimal.
std::string ExportDocument(const Board& board);
// The same document as a value, for a caller that prints it another way.
Json DocumentOf(const Board& board);

// The files that a document describes, or the problems that it has, each a
// line naming its place.
struct ImportedBoard {
  Board board;
  std::vector<std::string> problems;
};
ImportedBoard ImportDocument(std::string_view text);

}  // namespace qbbs

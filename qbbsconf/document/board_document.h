// A board as its document holds it: the bytes of each of its files, and the
// words the document names each file by.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "board/board_files.h"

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

}  // namespace qbbs

// Which entries of one folder make a board, and where a member of an archive
// lands when it is unpacked: the one rule that `find`, `export` of a folder
// and the reader of archives follow, so that every location `find` prints
// gives, exported, the board it printed.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs {

// What an entry of a folder is, symbolic links followed as the report
// programs open a board file: a link to a regular file is read as that file.
enum class EntryKind {
  Regular,
  LinkToRegular,
  Folder,
  Other,  // a pipe, a socket, a device, a link to a folder or to nothing
};

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::Regular;
};

// For each board file, the entry that stands for it, as DOS matched names:
// the one of exactly the name in capitals, whatever it is, otherwise the
// first in byte order whose name is that one in any letter case. An entry
// taken that is no file to read is a problem of the board (it is never
// replaced by a file of another letter case beside it): the board is then
// not read.
struct BoardFileChoice {
  std::array<std::string, BoardFileKinds.size()> names;  // the entry read for each file; empty for none
  std::vector<FolderEntry> notFiles;                     // the entries taken that are no file, in the files' order
  std::size_t matching = 0;                              // entries with a board file's name, taken or not
};
BoardFileChoice ChooseBoardFiles(std::span<const FolderEntry> entries);

// How a problem names an entry that is no file: "a folder, not a regular
// file", "not a regular file".
std::string NotAFileText(EntryKind kind);

// A folder inside an archive as unpacking makes it: "." and empty
// components (a doubled or trailing '/') dropped, a leading '/' kept on a
// folder below it and dropped from the root; "" is the root. Nothing when a
// component is "..": unpacking tools do not agree where such a member goes
// (GNU tar drops the path up to its last "..", bsdtar refuses the member),
// so no place is given for it.
std::optional<std::string> UnpackedFolder(std::string_view folder);

// A member path split as unpacking places it: the folder (UnpackedFolder)
// and the name. Nothing for a member with a ".." component or no name.
struct MemberPlace {
  std::string folder;
  std::string name;
  bool operator==(const MemberPlace&) const = default;
};
std::optional<MemberPlace> PlaceOfMember(std::string_view path);

// Why a member with no place is not read.
inline constexpr std::string_view DotDotMemberText = "a name with \"..\" in it, not read";

}  // namespace qbbs

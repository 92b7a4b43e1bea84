// A path that names one board file where its folder is meant: export and
// find take a board by its folder, and name the folder to the user.
#pragma once

#include <string>
#include <string_view>

namespace qbbs {

// The last component of `path` (after its last directory separator).
std::string_view BaseNameOf(std::string_view path);

// The folder that holds `path`, as it is written before the last
// separator: "board" for "board/QUICKCFG.DAT", "/" for "/QUICKCFG.DAT",
// "." for a bare name.
std::string FolderOfPath(std::string_view path);

// Whether the last component of `path` is a board file's name, in any
// letter case.
bool NamesBoardFile(std::string_view path);

}  // namespace qbbs

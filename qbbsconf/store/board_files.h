// Finding, reading and writing a board's configuration files.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs {

// The path of the configuration file `name` in `directory`, its name in any
// letter case as the report programs match it, or the empty text when the
// directory holds none; the one place a directory named on the command line
// is searched. Exporting from it needs only read access. A listing that
// fails for lack of descriptors or memory sets `problem`: it is no sign
// that the file is absent.
std::string ConfigFileIn(const std::string& directory, std::string_view name, std::string& problem);

// The files found in `directory`, or without one where the report programs
// look for them (the current directory, then QUICKBBS), without reading
// them: the path of each file found (empty for one that is absent), and a
// problem for each that is present but cannot be read, is no regular file,
// or is larger than MaxBoardFileSize. Nothing waits for a named pipe or a
// device. A directory that holds none of the files and cannot be listed
// is a problem ("DIR: cannot be read (reason)"): it is no empty board.
// Where the report programs look, a file counts as found only where it may
// be written; when none is found, `passedOver` names each that is there
// but may not be written, with the reason, and `passedOverFolder` the
// folder of the first.
struct LocatedBoard {
  std::array<std::string, BoardFileKinds.size()> paths;
  std::vector<std::string> problems;
  std::vector<std::string> passedOver;
  std::string passedOverFolder;
};
LocatedBoard LocateBoard(const std::optional<std::string>& directory);

// A board read whole (from an archive): the bytes of each file found, and
// the problems met.
struct FoundBoard {
  Board board;
  std::vector<std::string> problems;
};

// The descriptor of the regular file at `path`, opened for reading without
// waiting, or -1 with `problem` set: "PATH: cannot be read (reason)", or
// "PATH: a named pipe, not a regular file" and the like. With `followLink`
// false a symbolic link is not followed and cannot be read.
int OpenRegularFile(const std::string& path, bool followLink, std::string& problem);

// Reads the regular file at `path`, at most MaxBoardFileSize bytes of it,
// into `bytes`, whose room is kept from one file to the next; false, with
// `problem` set, when it cannot.
bool ReadBoardFile(const std::string& path, Bytes& bytes, std::string& problem, bool followLink = true);

// How long an import waits for another one into the same folder to end.
inline constexpr int FolderLockSeconds = 10;

// Writes every file that a document read in place describes into
// `directory`, all of them or none: with the folder locked against other
// imports, every target is checked (a regular file, replaced only with
// `force`, or absent), each file is written under a temporary name beside
// its target with the access of the file it replaces, and the temporaries
// are renamed into place, each old file kept under a second name until all
// are in place, so that a rename that fails puts the old files back.
// Returns the problems, empty when all files are in place. `done` is told
// of each stretch of the document that has been written out. `changed` gives
// the problem when the document is no longer as it was read, empty while
// it is: asked once every temporary is written and synced, before
// anything is renamed, and when a temporary could not be written; when it
// gives one, that is the only problem and nothing is renamed.
std::vector<std::string> WriteBoard(const std::string& directory, const ImportedFiles& files, bool force,
                                    const std::function<void(const char* from, const char* to)>& done,
                                    const std::function<std::string()>& changed);

}  // namespace qbbs

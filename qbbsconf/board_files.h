// Finding, reading and writing a board's configuration files.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/board_document.h"

namespace qbbs {

// The path of the configuration file `name` in `directory`, its name in any
// letter case as the report programs match it, or the empty text when the
// directory holds none; the one place a directory named on the command line
// is searched. Exporting from it needs only read access.
std::string ConfigFileIn(const std::string& directory, std::string_view name);

// The files found in `directory`, or without one where the report programs
// look for them (the current directory, then QUICKBBS). A file that is
// present but cannot be read, or is larger than MaxBoardFileSize, is a
// problem.
struct FoundBoard {
  Board board;
  std::vector<std::string> problems;
};
FoundBoard ReadBoard(const std::optional<std::string>& directory);

// The same search without reading the files: the path of each file found
// (empty for one that is absent), and a problem for each that cannot be
// opened or is larger than MaxBoardFileSize.
struct LocatedBoard {
  std::array<std::string, BoardFileKinds.size()> paths;
  std::vector<std::string> problems;
};
LocatedBoard LocateBoard(const std::optional<std::string>& directory);

// Reads the file at `path`, at most MaxBoardFileSize bytes of it, into
// `bytes`, whose room is kept from one file to the next; false, with
// `problem` set, when it cannot.
bool ReadBoardFile(const std::string& path, Bytes& bytes, std::string& problem);

// Writes every file of `board` into `directory`, each first under a
// temporary name there and then renamed into place, after all of them have
// been written. An existing file is replaced only with `force`; without it,
// or when any file cannot be written, nothing is replaced. Returns the
// problems, empty when all files are in place.
std::vector<std::string> WriteBoard(const std::string& directory, const Board& board, bool force);

// The same for the files of a document read in place; `done` is told of
// each stretch of the document that has been written out.
std::vector<std::string> WriteBoard(const std::string& directory, const ImportedFiles& files, bool force,
                                    const std::function<void(const char* from, const char* to)>& done);

}  // namespace qbbs

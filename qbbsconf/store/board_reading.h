// Finding and reading a board's configuration files.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_replace.h"
#include "qbbsconf/document/board_document.h"
#include "qbbsconf/store/board_files.h"

namespace qbbs {

// The path of the configuration file `name` in `directory`, its name in any
// letter case as the report programs match it, or the empty text when the
// directory holds none: where an import looks for the file it replaces. A
// listing that fails for lack of descriptors or memory sets `problem`: it
// is no sign that the file is absent.
std::string ConfigFileIn(const std::string& directory, std::string_view name, std::string& problem);

// The files found in `directory` (chosen as ChooseBoardFiles chooses them
// and as `find` reads them: exporting needs only read access), or without
// one where the report programs look for them (the current directory, then
// QUICKBBS), without reading them: the path of each file found (empty for
// one that is absent), and a problem for each that is present but cannot
// be read, is no regular file, or is larger than MaxBoardFileSize. Nothing
// waits for a named pipe or a device. A directory that holds none of the files and cannot be listed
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

// The entries `names` of `folder` that have a board file's name, each with
// what it is, a symbolic link followed; for ChooseBoardFiles.
std::vector<FolderEntry> KindsOfBoardEntries(const std::string& folder, const std::vector<std::string>& names);

// The problem of an entry taken for a board file that is no file to read,
// in the words of opening it ("PATH: a folder, not a regular file", "PATH:
// cannot be read (No such file or directory)" for a dangling link).
std::string NotAFileProblem(const std::string& path, EntryKind kind);

// How long a run waits for another one that holds a board's folder.
inline constexpr int FolderLockSeconds = 10;

// The descriptor of the regular file at `path`, opened for reading without
// waiting, or -1 with `problem` set: "PATH: cannot be read (reason)", or
// "PATH: a named pipe, not a regular file" and the like. With `followLink`
// false a symbolic link is not followed and cannot be read.
int OpenRegularFile(const std::string& path, bool followLink, std::string& problem);

// Reads the regular file at `path`, at most MaxBoardFileSize bytes of it,
// into `bytes`, whose room is kept from one file to the next; false, with
// `problem` set, when it cannot.
bool ReadBoardFile(const std::string& path, Bytes& bytes, std::string& problem, bool followLink = true);

// The lock under which a board's folder is read, and what taking it did.
struct FolderReading {
  platform::FolderLock lock;             // not held where the folder cannot be locked at all
  std::optional<std::string> recovered;  // what was done of an import stopped before
  std::vector<std::string> problems;     // set when the folder is not to be read
};
// Locks `folder` for reading its board: shared, so that readers run side
// by side, wait for an import and keep one waiting, at most
// FolderLockSeconds. Where an import stopped part way left its journal or
// files, the lock is taken exclusive and that import finished or undone
// first (qbbsconf/store/board_journal.h). A folder that cannot be locked
// at all (one this run may not open) is read without. With `listed`, the
// names of the folder's entries as the caller listed them just before, the
// folder is not listed again: under the lock only a journal, which alone
// tells of a board part old and part new, is looked for.
FolderReading LockForReading(const std::string& folder, const std::vector<std::string>* listed = nullptr);
void Unlock(FolderReading& reading);

// The folders that the files of `located` are in, each once.
std::vector<std::string> FoldersOf(const LocatedBoard& located);

// The bytes of every file that `located` found, each read once; nothing,
// with `problem` set, when one cannot be read.
std::optional<Board> ReadLocatedBoard(const LocatedBoard& located, std::string& problem);

}  // namespace qbbs

// Finding and reading a board's configuration files. Reading changes no
// folder: where an import stopped part way, the board that its journal
// says the folder holds is read (qbbsconf/store/stopped_import.h).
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

// How long a run waits for another one that holds a board's folder.
inline constexpr int FolderLockSeconds = 10;

// A folder opened once and locked for reading its board: shared, so that
// readers run side by side, wait for an import and keep one waiting, at
// most FolderLockSeconds. A folder that cannot be locked at all (one this
// run may only search) is read without. `problems` set when the folder is
// not to be read: it cannot be opened, or an import holds it all that time.
struct FolderReading {
  platform::Folder folder;
  std::vector<std::string> problems;
};
FolderReading LockForReading(const std::string& folder);

// The board of a folder opened and locked for reading, its files chosen
// under the lock as ChooseBoardFiles chooses them, each opened once and
// read through what a stopped import left. `notice` is the one line that
// says an import stopped there; `problems` are those of files that cannot
// be read (none is then given) or of the folder itself. `names` is the
// entry each file stands for.
struct FolderBoard {
  Board board;
  std::array<std::string, BoardFileKinds.size()> names;
  std::optional<std::string> notice;
  std::vector<std::string> problems;
  bool Any() const;
};
// `listing`, where the caller has listed the folder under its lock already.
FolderBoard ReadFolderBoard(const platform::Folder& folder, Bytes& room,
                            const std::vector<std::string>* listing = nullptr);

// The board where the report programs look for its files (the current
// directory, then QUICKBBS), each folder locked for reading first, each
// file found there and read once. Where a folder holds what a stopped
// import left, its files are read as its journal says and `notices` says
// so. A file counts as found only where it may be written; when none is
// found, `passedOver` names each that is there but may not be written,
// with the reason, and `passedOverFolder` the folder of the first.
struct LookedUpBoard {
  Board board;
  std::vector<std::string> notices;
  std::vector<std::string> problems;
  std::vector<std::string> passedOver;
  std::string passedOverFolder;
};
LookedUpBoard ReadLookedUpBoard();

// The problem of an entry of the folder taken for a board file that is no
// file to read, in the words of opening it ("PATH: a folder, not a regular
// file", "PATH: cannot be read (No such file or directory)" for a dangling
// link).
std::string NotAFileProblem(const platform::Folder& folder, const std::string& name, EntryKind kind);

// The descriptor of the regular file at `path`, opened for reading without
// waiting, or -1 with `problem` set: "PATH: cannot be read (reason)", or
// "PATH: a named pipe, not a regular file" and the like. With `followLink`
// false a symbolic link is not followed and cannot be read.
int OpenRegularFile(const std::string& path, bool followLink, std::string& problem);

// Reads the regular file open on `fd` (named `shown` in problems), at most
// MaxBoardFileSize bytes of it, into `bytes`, whose room is kept from one
// file to the next; false, with `problem` set, when it cannot.
bool ReadOpenBoardFile(int fd, const std::string& shown, Bytes& bytes, std::string& problem);
// The same of the regular file at `path`.
bool ReadBoardFile(const std::string& path, Bytes& bytes, std::string& problem, bool followLink = true);

}  // namespace qbbs

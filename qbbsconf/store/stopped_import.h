// What an import stopped part way left in a folder (its journal,
// temporaries and second names: qbbsconf/store/board_journal.h), read two
// ways: by a reader, which changes nothing and reads the board that the
// journal says the folder holds, and by `recover` or the next import,
// which finish it or undo it under the folder's exclusive lock. The renames
// that finish and undo are the ones an import itself makes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/file_replace.h"
#include "qbbsconf/store/board_journal.h"

namespace qbbs {

// What a folder tells of an import stopped there.
enum class StoppedImport {
  None,
  BeforeChanges,  // temporaries or second names, and no journal: the old board
  Forward,        // a journal going forward: the new board
  Back,           // a journal going back: the old board
};

// The board that a folder holds, read by what a stopped import left: each
// board file's name, as the folder will hold it once that import is
// finished or undone, with the entry that holds its bytes now.
struct BoardEntry {
  std::string name;
  std::string heldBy;  // `name` itself, its temporary or its second name
};
struct FolderView {
  StoppedImport stopped = StoppedImport::None;
  std::vector<BoardEntry> entries;
  std::vector<std::string> problems;  // when the folder's board is not to be read
};
// `listing`: the names of the folder's entries, listed under its lock.
FolderView ViewOfFolder(const platform::Folder& folder, const std::vector<std::string>& listing);

// The line a reader gives once where an import stopped; nothing for None.
std::optional<std::string> StoppedImportNotice(const platform::Folder& folder, StoppedImport stopped);

// Whether the entry `name` of the folder is a temporary or second name an
// import wrote: a regular file, no link; a temporary has no other name.
// `problem` names it otherwise.
bool IsImportsOwnFile(const platform::Folder& folder, const std::string& name, bool temporary, std::string& problem);

// What finishing or undoing a stopped import did, and what stopped it.
struct Recovery {
  std::vector<std::string> lines;     // what was done, the last saying which board the folder holds
  std::vector<std::string> problems;  // set when neither way could be finished
  bool changed = false;               // anything was done at all
};

// With the folder locked against every other run: finishes or undoes the
// import that its journal describes (a forward one that meets a rename it
// cannot make turns back), or removes the temporaries and second names an
// import left before it wrote one.
Recovery RecoverFolder(const platform::Folder& folder);

// Renames each temporary of `journal` still there over its target, in
// order; before each, `check` may refuse it with a problem. False, with
// `problem` set, at the first that cannot be.
using RenameCheck = std::function<std::optional<std::string>(const JournalEntry&)>;
bool RenameForward(const platform::Folder& folder, const Journal& journal, const RenameCheck& check,
                   std::string& problem);

// Turns `journal` back: the journal is rewritten to go back first, then
// every target gets its old file again (or is removed, where it was new),
// what the import wrote is removed, and last the journal. The problems of
// what could not be; then the journal stays, and the lines say where each
// file is.
std::vector<std::string> TurnBack(const platform::Folder& folder, const Journal& journal);

// Removes the second names of `journal` and then the journal, once every
// temporary is in place.
bool FinishJournal(const platform::Folder& folder, const Journal& journal, std::string& problem);

}  // namespace qbbs

// The journal of an import into a folder: what a run that was stopped part
// way (killed, or the machine lost its power) left, so that `recover`, or
// the next import, finishes it or undoes it and the folder holds one whole
// board again, and so that a reader meanwhile reads one whole board.
//
// An import writes each new file under its temporary name (TARGET.qbbsconf-new)
// and syncs it, gives each old file a second name (TARGET.qbbsconf-old), then
// writes and syncs the journal, which lists the files, and renames it into
// place: from then on the renames go forward. The temporaries are renamed
// over their targets, the folder is synced, the second names and last the
// journal are removed. When a rename fails, the journal is rewritten to go
// back before the old files are renamed back from their second names.
//
// Every name here is one entry of the folder, opened once
// (common/file_replace.h): nothing is reached through a path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_replace.h"

namespace qbbs {

inline constexpr std::string_view TemporarySuffix = ".qbbsconf-new";
inline constexpr std::string_view SecondNameSuffix = ".qbbsconf-old";
inline constexpr std::string_view JournalName = ".qbbsconf-journal";
// The journal while it is written, before it is renamed into place.
inline constexpr std::string_view NewJournalName = ".qbbsconf-journal-new";

// Whether `name` is the name of one of the board's files, in any letter
// case: the only names that a journal lists.
bool IsBoardFileName(std::string_view name);

// Whether `name` is a temporary or second name of a board file.
bool IsLeftoverName(std::string_view name);

// Whether `name` is one that qbbsconf itself gives entries of a board's
// folder: a temporary, a second name, a journal or the lock.
bool IsOwnEntryName(std::string_view name);

// The temporary and the second name of the board file `name`.
std::string TemporaryOf(const std::string& name);
std::string SecondNameOf(const std::string& name);

// Which way the renames of a journal go.
enum class JournalWay { Forward, Back };

// One file of a journal: its name in the folder, and whether it was there
// before the import (so that going back puts the old file back rather than
// removing the new one).
struct JournalEntry {
  std::string name;
  bool hadOld = false;
};

struct Journal {
  JournalWay way = JournalWay::Forward;
  std::vector<JournalEntry> entries;
};

// The journal of `folder`, where it holds one: read only where it is a
// regular file of at most a few KiB, never waiting. False, with `problem`
// set, when it is there but cannot be read, is no regular file, or is not
// one this program writes; `journal` is left empty where there is none.
bool ReadJournal(const platform::Folder& folder, std::optional<Journal>& journal, std::string& problem);

// Writes the journal of `entries` into `folder`, synced, and renames it into
// place, replacing one there; false, with `problem` set, when it cannot.
bool WriteJournal(const platform::Folder& folder, JournalWay way, const std::vector<JournalEntry>& entries,
                  std::string& problem);
// Removes the journal and syncs the folder.
bool RemoveJournal(const platform::Folder& folder, std::string& problem);

// "DIR/NAME", for messages.
std::string EntryPath(const platform::Folder& folder, std::string_view name);

// Syncs the folder's names; false, with `problem` set, when it cannot.
bool Sync(const platform::Folder& folder, std::string& problem);
// Removes the entry `name` where it is there; false, with `problem` set,
// when it cannot.
bool RemoveIfThere(const platform::Folder& folder, const std::string& name, std::string& problem);

}  // namespace qbbs

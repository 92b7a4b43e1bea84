// The journal of an import into a folder: what a run that was stopped part
// way (killed, or the machine lost its power) left, so that the next run
// finishes it or undoes it and the folder holds one whole board again.
//
// An import writes each new file under its temporary name (TARGET.qbbsconf-new)
// and syncs it, gives each old file a second name (TARGET.qbbsconf-old), then
// writes and syncs the journal, which lists the files, and renames it into
// place: from then on the renames go forward. The temporaries are renamed
// over their targets, the folder is synced, the second names and last the
// journal are removed. When a rename fails, the journal is rewritten to go
// back before the old files are renamed back from their second names.
//
// The next run, with the folder locked, finds the journal and completes it
// the way it says: forward, each temporary still there is renamed over its
// target; back, each target renamed already gets its old file back (or is
// removed, when it was new). Without a journal, the renames never began:
// the temporaries and second names left are removed, and the board is the
// old one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qbbs {

inline constexpr std::string_view TemporarySuffix = ".qbbsconf-new";
inline constexpr std::string_view SecondNameSuffix = ".qbbsconf-old";
inline constexpr std::string_view JournalName = ".qbbsconf-journal";
// The journal while it is written, before it is renamed into place.
inline constexpr std::string_view NewJournalName = ".qbbsconf-journal-new";

// Whether `name` is the name of one of the board's files, in any letter
// case: the only names that a journal lists.
bool IsBoardFileName(std::string_view name);

// Which way the renames of a journal go.
enum class JournalWay { Forward, Back };

// One file of a journal: its name in the folder, and whether it was there
// before the import (so that going back puts the old file back rather than
// removing the new one).
struct JournalEntry {
  std::string name;
  bool hadOld = false;
};

// Writes the journal of `entries` into `folder`, synced, and renames it into
// place, replacing one there; false, with `problem` set, when it cannot.
bool WriteJournal(const std::string& folder, JournalWay way, const std::vector<JournalEntry>& entries,
                  std::string& problem);
// Removes the journal and syncs the folder.
bool RemoveJournal(const std::string& folder, std::string& problem);

// Whether `folder` holds anything an import left: a journal, or a
// temporary or second name of a board file. False when it cannot be listed.
bool HasLeftovers(const std::string& folder);
// The same of the names of a folder's entries.
bool HasLeftovers(const std::vector<std::string>& entries);
// Whether `folder` holds a journal, whose import may have left the board
// part old, part new.
bool HasJournal(const std::string& folder);

// What finishing or undoing a stopped import did, and what stopped it.
struct Recovery {
  std::optional<std::string> done;  // one line saying what was done; nothing when there was nothing to do
  std::vector<std::string> problems;
};

// With `folder` locked against every other run: finishes or undoes the
// import that its journal describes, or removes the temporaries and second
// names an import left before it wrote one.
Recovery RecoverFolder(const std::string& folder);

}  // namespace qbbs

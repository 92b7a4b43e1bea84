#include "qbbsconf/store/stopped_import.h"

#include <algorithm>
#include <cerrno>

#include "common/cannot_message.h"

namespace qbbs {
namespace {

using platform::FileKind;
using platform::Folder;

bool Has(const std::vector<std::string>& listing, const std::string& name) {
  return std::find(listing.begin(), listing.end(), name) != listing.end();
}

bool IsThere(const Folder& folder, const std::string& name) {
  int error = 0;
  const std::optional<platform::EntryInfo> info = platform::InfoAt(folder, name, false, error);
  return !info || info->kind != FileKind::Absent;
}

// Whether the second name of `name` is there and another file than `name`
// itself: the old file, kept while the new one is in place. Where both
// are one file, the target was never replaced.
bool OldKeptApart(const Folder& folder, const std::string& name) {
  int error = 0;
  const std::optional<platform::EntryInfo> second = platform::InfoAt(folder, SecondNameOf(name), false, error);
  if (!second || second->kind == FileKind::Absent) return false;
  const std::optional<platform::EntryInfo> target = platform::InfoAt(folder, name, false, error);
  return !target || !target->SameFileAs(*second);
}

// The entry that holds the bytes of `entry` of the board that `journal`
// says the folder holds; nothing where that board has no such file.
std::optional<std::string> HeldBy(const Journal& journal, const JournalEntry& entry,
                                  const std::vector<std::string>& listing) {
  const std::string temporary = TemporaryOf(entry.name), second = SecondNameOf(entry.name);
  const bool renamed = !Has(listing, temporary);
  if (journal.way == JournalWay::Forward) return renamed ? entry.name : temporary;
  if (!renamed || !entry.hadOld) {
    // Not renamed yet, the target still the old file; or a new file
    // renamed into place, which the old board lacks.
    if (renamed || !Has(listing, entry.name)) return std::nullopt;
    return entry.name;
  }
  return Has(listing, second) ? second : entry.name;
}

// Each temporary of `journal` still there, and each second name that
// going back would take, is one the import wrote.
bool JournalFilesAreImports(const Folder& folder, const Journal& journal, std::string& problem) {
  for (const JournalEntry& entry : journal.entries) {
    const std::string temporary = TemporaryOf(entry.name), second = SecondNameOf(entry.name);
    if (IsThere(folder, temporary) && !IsImportsOwnFile(folder, temporary, true, problem)) return false;
    if (entry.hadOld && IsThere(folder, second) && !IsImportsOwnFile(folder, second, false, problem)) return false;
  }
  return true;
}

// Where the old and new bytes of each file of `journal` are now, for a
// journal that can be neither finished nor undone.
std::vector<std::string> WhereEachFileIs(const Folder& folder, const Journal& journal) {
  std::vector<std::string> lines;
  for (const JournalEntry& entry : journal.entries) {
    const std::string target = EntryPath(folder, entry.name);
    const std::string temporary = TemporaryOf(entry.name), second = SecondNameOf(entry.name);
    if (IsThere(folder, temporary)) {
      lines.push_back(target + ": " + (entry.hadOld ? "the old file" : "absent") + "; the new one is " +
                      EntryPath(folder, temporary));
    } else if (!entry.hadOld) {
      lines.push_back(target + ": the new file; the folder had none before");
    } else if (OldKeptApart(folder, entry.name)) {
      lines.push_back(target + ": the new file; the old one is kept as " + EntryPath(folder, second));
    } else {
      lines.push_back(target + ": the old file");
    }
  }
  return lines;
}

// Undoes one file of a journal going back.
bool PutBackOne(const Folder& folder, const JournalEntry& entry, std::string& problem) {
  const std::string temporary = TemporaryOf(entry.name), second = SecondNameOf(entry.name);
  // Not renamed yet: the target is still the old file, or absent.
  if (IsThere(folder, temporary)) return RemoveIfThere(folder, temporary, problem);
  if (!entry.hadOld) return RemoveIfThere(folder, entry.name, problem);
  int error = 0;
  if (!OldKeptApart(folder, entry.name) || platform::RenameEntry(folder, second, entry.name, error)) return true;
  problem = EntryPath(folder, entry.name) + ": the old file cannot be put back" + Reason(error);
  return false;
}

// The temporaries and second names an import left before its journal.
bool RemoveLeftovers(const Folder& folder, const std::vector<std::string>& listing, bool& removedAny,
                     std::string& problem) {
  for (const std::string& name : listing) {
    if (!IsLeftoverName(name) && name != NewJournalName) continue;
    if (!RemoveIfThere(folder, name, problem)) return false;
    removedAny = true;
  }
  return !removedAny || Sync(folder, problem);
}

std::string Finished(const Folder& folder) {
  return folder.Shown() + ": an import stopped before it ended was finished; the board is the new one";
}

std::string Undone(const Folder& folder, bool couldNotFinish) {
  return folder.Shown() + ": an import stopped before it ended " +
         (couldNotFinish ? "could not be finished and was undone" : "was undone") + "; the board is the old one";
}

// Completes the journal of a stopped import the way it says; a forward
// one that cannot be finished turns back.
Recovery CompleteJournal(const Folder& folder, const Journal& journal) {
  Recovery recovery;
  recovery.changed = true;
  std::string problem;
  if (journal.way == JournalWay::Forward) {
    if (RenameForward(folder, journal, nullptr, problem)) {
      if (!FinishJournal(folder, journal, problem)) {
        recovery.problems = {problem};
        return recovery;
      }
      recovery.lines = {Finished(folder)};
      return recovery;
    }
    recovery.lines.push_back(problem);
  }
  recovery.problems = TurnBack(folder, journal);
  if (recovery.problems.empty()) recovery.lines.push_back(Undone(folder, journal.way == JournalWay::Forward));
  return recovery;
}

}  // namespace

bool IsImportsOwnFile(const Folder& folder, const std::string& name, bool temporary, std::string& problem) {
  int error = 0;
  const std::optional<platform::EntryInfo> info = platform::InfoAt(folder, name, false, error);
  if (!info) {
    problem = EntryPath(folder, name) + ": cannot be examined" + Reason(error) + "; the folder is left as it is";
    return false;
  }
  if (info->kind == FileKind::Regular && (!temporary || info->links == 1)) return true;
  const std::string what =
      info->kind == FileKind::Regular ? "a file with other names" : std::string(platform::KindName(info->kind));
  problem = EntryPath(folder, name) + ": " + what + ", not a file an import wrote; the folder is left as it is";
  return false;
}

FolderView ViewOfFolder(const Folder& folder, const std::vector<std::string>& listing) {
  FolderView view;
  const bool leftovers = std::any_of(listing.begin(), listing.end(), [](const std::string& name) {
    return IsLeftoverName(name) || name == NewJournalName;
  });
  std::optional<Journal> journal;
  std::string problem;
  if (Has(listing, std::string(JournalName)) && !ReadJournal(folder, journal, problem)) {
    view.problems = {problem};
    return view;
  }
  for (const std::string& name : listing) {
    if (IsBoardFileName(name)) view.entries.push_back({name, name});
  }
  if (!journal) {
    view.stopped = leftovers ? StoppedImport::BeforeChanges : StoppedImport::None;
    return view;
  }
  view.stopped = journal->way == JournalWay::Forward ? StoppedImport::Forward : StoppedImport::Back;
  if (!JournalFilesAreImports(folder, *journal, problem)) {
    view.problems = {problem};
    return view;
  }
  for (const JournalEntry& entry : journal->entries) {
    std::erase_if(view.entries, [&](const BoardEntry& board) { return board.name == entry.name; });
    if (std::optional<std::string> heldBy = HeldBy(*journal, entry, listing)) {
      view.entries.push_back({entry.name, *heldBy});
    }
  }
  return view;
}

std::optional<std::string> StoppedImportNotice(const Folder& folder, StoppedImport stopped) {
  const std::string recover = "; qbbsconf recover " + folder.Shown();
  switch (stopped) {
    case StoppedImport::None:
      break;
    case StoppedImport::BeforeChanges:
      return folder.Shown() + ": an import stopped before it changed anything; the board read is the old one" +
             recover + " removes what it left";
    case StoppedImport::Forward:
      return folder.Shown() + ": an import stopped before it ended; the board read is the new one" + recover +
             " finishes it";
    case StoppedImport::Back:
      return folder.Shown() + ": an import stopped before it ended; the board read is the old one" + recover +
             " undoes it";
  }
  return std::nullopt;
}

bool RenameForward(const Folder& folder, const Journal& journal, const RenameCheck& check, std::string& problem) {
  for (const JournalEntry& entry : journal.entries) {
    const std::string temporary = TemporaryOf(entry.name);
    if (!IsThere(folder, temporary)) continue;
    if (check) {
      if (std::optional<std::string> refused = check(entry)) {
        problem = *refused;
        return false;
      }
    }
    int error = 0;
    if (!platform::RenameEntry(folder, temporary, entry.name, error)) {
      problem = EntryPath(folder, entry.name) + ": cannot be replaced" + Reason(error);
      return false;
    }
  }
  return true;
}

std::vector<std::string> TurnBack(const Folder& folder, const Journal& journal) {
  std::string problem;
  const auto stays = [&](std::vector<std::string> lines) {
    lines.insert(lines.begin(), folder.Shown() + ": the import can be neither finished nor undone; its journal " +
                                    std::string(JournalName) + " stays, and qbbsconf recover " + folder.Shown() +
                                    " tries again");
    const std::vector<std::string> where = WhereEachFileIs(folder, journal);
    lines.insert(lines.end(), where.begin(), where.end());
    return lines;
  };
  // Back from here on, also for a run that finds the journal after this
  // one was stopped.
  if (journal.way != JournalWay::Back && !WriteJournal(folder, JournalWay::Back, journal.entries, problem)) {
    return stays({problem});
  }
  std::vector<std::string> problems;
  for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
    if (!PutBackOne(folder, *entry, problem)) problems.push_back(problem);
  }
  if (!problems.empty()) return stays(problems);
  if (!Sync(folder, problem)) return stays({problem});
  for (const JournalEntry& entry : journal.entries) {
    if (!RemoveIfThere(folder, SecondNameOf(entry.name), problem)) return stays({problem});
  }
  if (!RemoveJournal(folder, problem)) return stays({problem});
  return {};
}

bool FinishJournal(const Folder& folder, const Journal& journal, std::string& problem) {
  // The new names reach the disk before the old files' second names go.
  if (!Sync(folder, problem)) return false;
  for (const JournalEntry& entry : journal.entries) {
    if (!RemoveIfThere(folder, SecondNameOf(entry.name), problem)) return false;
  }
  return RemoveJournal(folder, problem);
}

Recovery RecoverFolder(const Folder& folder) {
  Recovery recovery;
  const platform::Result<std::vector<std::string>> listing = platform::ListEntries(folder);
  if (!listing) {
    recovery.problems = {folder.Shown() + ": cannot be listed" + Reason(listing.Error())};
    return recovery;
  }
  std::optional<Journal> journal;
  std::string problem;
  if (Has(*listing, std::string(JournalName))) {
    if (!ReadJournal(folder, journal, problem) || !JournalFilesAreImports(folder, *journal, problem)) {
      recovery.problems = {problem};
      return recovery;
    }
    recovery = CompleteJournal(folder, *journal);
    if (!recovery.problems.empty()) return recovery;
  }
  // What is left besides: a journal not yet renamed into place was never
  // one, and the temporaries and second names of an import that never
  // began its renames.
  const platform::Result<std::vector<std::string>> left = journal ? platform::ListEntries(folder) : listing;
  bool removed = false;
  if (!left || !RemoveLeftovers(folder, *left, removed, problem)) {
    recovery.problems = {left ? problem : folder.Shown() + ": cannot be listed" + Reason(left.Error())};
    return recovery;
  }
  if (removed && !journal) {
    recovery.lines = {folder.Shown() +
                      ": the files an import stopped before it changed anything left were removed; the board is "
                      "the old one"};
  }
  recovery.changed = recovery.changed || removed;
  return recovery;
}

}  // namespace qbbs

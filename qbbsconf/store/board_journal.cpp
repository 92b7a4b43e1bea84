#include "qbbsconf/store/board_journal.h"

#include <algorithm>
#include <cerrno>

#include "board/board_files.h"
#include "common/cannot_message.h"
#include "common/file_replace.h"
#include "common/locate.h"
#include "common/platform.h"
#include "common/regular_file.h"

namespace qbbs {
namespace {

constexpr std::string_view JournalHead = "qbbsconf journal";
// A journal names at most the board's four files, a line each.
constexpr std::size_t MaxJournalSize = 4096;

// Whether `entry` is a temporary or second name of a board file.
bool IsLeftoverName(std::string_view entry) {
  for (const std::string_view suffix : {TemporarySuffix, SecondNameSuffix}) {
    if (entry.size() > suffix.size() && entry.ends_with(suffix) &&
        IsBoardFileName(entry.substr(0, entry.size() - suffix.size()))) {
      return true;
    }
  }
  return false;
}

bool Exists(const std::string& path) {
  const platform::Result<bool> there = platform::EntryExists(path);
  return there && *there;
}

bool Sync(const std::string& folder, std::string& problem) {
  int error = 0;
  if (platform::SyncFolder(folder, error)) return true;
  problem = folder + ": cannot be synced" + Reason(error);
  return false;
}

// Removes `path` where it is there.
bool RemoveIfThere(const std::string& path, std::string& problem) {
  int error = 0;
  if (!Exists(path) || platform::RemoveEntry(path, error)) return true;
  problem = path + ": cannot be removed" + Reason(error);
  return false;
}

struct Journal {
  JournalWay way = JournalWay::Forward;
  std::vector<JournalEntry> entries;
};

// The journal of `folder`; nothing, with `problem` set, when it cannot be
// read or is not one this program writes. Only board files are named.
std::optional<Journal> ReadJournal(const std::string& folder, std::string& problem) {
  const std::string path = JoinPath(folder, std::string(JournalName));
  int error = 0;
  const int fd = platform::OpenInput(path, error);
  if (fd < 0) {
    problem = path + ": cannot be read" + Reason(error);
    return std::nullopt;
  }
  bool tooLarge = false;
  const std::optional<std::string> text = platform::ReadUpTo(fd, MaxJournalSize, tooLarge, error);
  (void)platform::CloseFile(fd);
  if (!text) {
    problem = path + ": cannot be read" + Reason(error);
    return std::nullopt;
  }
  Journal journal;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text->size();) {
    const std::size_t end = text->find('\n', at);
    if (end == std::string::npos) break;  // a last line without its end was never finished
    lines.push_back(text->substr(at, end - at));
    at = end + 1;
  }
  bool valid =
      !tooLarge && lines.size() >= 2 && lines[0] == JournalHead && (lines[1] == "forward" || lines[1] == "back");
  if (valid) journal.way = lines[1] == "forward" ? JournalWay::Forward : JournalWay::Back;
  for (std::size_t i = 2; valid && i < lines.size(); ++i) {
    const std::size_t space = lines[i].rfind(' ');
    const std::string name = lines[i].substr(0, space == std::string::npos ? 0 : space);
    const std::string_view state = space == std::string::npos ? "" : std::string_view(lines[i]).substr(space + 1);
    valid = IsBoardFileName(name) && (state == "old" || state == "new");
    journal.entries.push_back({name, state == "old"});
  }
  if (!valid) {
    problem = path + ": not a journal of qbbsconf's; the folder is left as it is";
    return std::nullopt;
  }
  return journal;
}

// Completes the renames of `journal` the way it says.
bool Complete(const std::string& folder, const Journal& journal, std::string& problem) {
  for (const JournalEntry& entry : journal.entries) {
    const std::string target = JoinPath(folder, entry.name);
    const std::string temporary = target + std::string(TemporarySuffix);
    const std::string old = target + std::string(SecondNameSuffix);
    int error = 0;
    if (journal.way == JournalWay::Forward) {
      if (Exists(temporary) && !platform::RenameOver(temporary, target, error)) {
        problem = target + ": cannot be replaced" + Reason(error);
        return false;
      }
    } else if (Exists(temporary)) {
      // Not renamed yet: the target is still the old file, or absent.
      if (!RemoveIfThere(temporary, problem)) return false;
    } else if (entry.hadOld) {
      if (Exists(old) && !platform::RenameOver(old, target, error)) {
        problem = target + ": the old file cannot be put back" + Reason(error) + "; it is kept as " + old;
        return false;
      }
    } else if (!RemoveIfThere(target, problem)) {
      return false;
    }
  }
  if (!Sync(folder, problem)) return false;
  for (const JournalEntry& entry : journal.entries) {
    if (!RemoveIfThere(JoinPath(folder, entry.name) + std::string(SecondNameSuffix), problem)) return false;
  }
  return true;
}

// Removes every temporary and second name of a board file in `folder`.
bool RemoveLeftovers(const std::string& folder, bool& removedAny, std::string& problem) {
  const platform::Result<std::vector<std::string>> entries = platform::ListFolder(folder);
  if (!entries) {
    problem = folder + ": cannot be read" + Reason(entries.Error());
    return false;
  }
  for (const std::string& entry : *entries) {
    if (!IsLeftoverName(entry)) continue;
    if (!RemoveIfThere(JoinPath(folder, entry), problem)) return false;
    removedAny = true;
  }
  return true;
}

}  // namespace

bool IsBoardFileName(std::string_view name) {
  return std::any_of(BoardFileNames.begin(), BoardFileNames.end(),
                     [&](std::string_view file) { return SameNameIgnoringCase(name, file); });
}

bool WriteJournal(const std::string& folder, JournalWay way, const std::vector<JournalEntry>& entries,
                  std::string& problem) {
  std::string text = std::string(JournalHead) + '\n' + (way == JournalWay::Forward ? "forward" : "back") + '\n';
  for (const JournalEntry& entry : entries) text += entry.name + (entry.hadOld ? " old\n" : " new\n");
  const std::string path = JoinPath(folder, std::string(NewJournalName));
  if (!RemoveIfThere(path, problem)) return false;
  int error = 0;
  const int fd = platform::CreateFileLike(path, std::nullopt, error);
  if (fd < 0) {
    problem = path + ": cannot be created" + Reason(error);
    return false;
  }
  const bool written = platform::WriteAll(fd, text) && platform::SyncFile(fd);
  const int writeError = errno;
  const platform::Status closed = platform::CloseFile(fd);
  if (!written || !closed) {
    problem = path + ": cannot be written" + Reason(written ? closed.Error() : writeError);
    RemoveIfThere(path, problem);
    return false;
  }
  if (!platform::RenameOver(path, JoinPath(folder, std::string(JournalName)), error)) {
    problem = path + ": cannot be renamed into place" + Reason(error);
    std::string ignored;
    RemoveIfThere(path, ignored);
    return false;
  }
  return Sync(folder, problem);
}

bool RemoveJournal(const std::string& folder, std::string& problem) {
  return RemoveIfThere(JoinPath(folder, std::string(JournalName)), problem) && Sync(folder, problem);
}

bool HasLeftovers(const std::string& folder) {
  const platform::Result<std::vector<std::string>> entries = platform::ListFolder(folder);
  return entries && HasLeftovers(*entries);
}

bool HasLeftovers(const std::vector<std::string>& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const std::string& entry) {
    return entry == JournalName || entry == NewJournalName || IsLeftoverName(entry);
  });
}

bool HasJournal(const std::string& folder) { return Exists(JoinPath(folder, std::string(JournalName))); }

Recovery RecoverFolder(const std::string& folder) {
  Recovery recovery;
  std::string problem;
  const auto failed = [&] {
    recovery.problems.push_back(problem);
    return recovery;
  };
  // A journal not yet renamed into place was never one: the renames had
  // not begun.
  if (!RemoveIfThere(JoinPath(folder, std::string(NewJournalName)), problem)) return failed();
  std::optional<JournalWay> way;
  if (Exists(JoinPath(folder, std::string(JournalName)))) {
    const std::optional<Journal> journal = ReadJournal(folder, problem);
    if (!journal || !Complete(folder, *journal, problem) || !RemoveJournal(folder, problem)) return failed();
    way = journal->way;
  }
  bool removed = false;
  if (!RemoveLeftovers(folder, removed, problem)) return failed();
  if (removed && !Sync(folder, problem)) return failed();
  if (way == JournalWay::Forward) {
    recovery.done = folder + ": an import stopped before it ended was finished; the board is the new one";
  } else if (way == JournalWay::Back) {
    recovery.done = folder + ": an import stopped before it ended was undone; the board is the old one";
  } else if (removed) {
    recovery.done =
        folder + ": the files an import stopped before it changed anything left were removed; the board is the old one";
  }
  return recovery;
}

}  // namespace qbbs

#include "qbbsconf/store/board_journal.h"

#include <algorithm>
#include <cerrno>

#include "board/board_files.h"
#include "common/cannot_message.h"
#include "common/locate.h"
#include "common/platform.h"
#include "common/regular_file.h"

namespace qbbs {
namespace {

constexpr std::string_view JournalHead = "qbbsconf journal";
// A journal names at most the board's four files, a line each.
constexpr std::size_t MaxJournalSize = 4096;

// The journal's lines, each with its end: a last line without one was
// never finished.
std::vector<std::string> JournalLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The journal that `text` holds; nothing when it is not one this program
// writes. Only board files are named.
std::optional<Journal> ParseJournal(const std::string& text) {
  const std::vector<std::string> lines = JournalLines(text);
  if (lines.size() < 2 || lines[0] != JournalHead || (lines[1] != "forward" && lines[1] != "back")) {
    return std::nullopt;
  }
  Journal journal;
  journal.way = lines[1] == "forward" ? JournalWay::Forward : JournalWay::Back;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::size_t space = lines[i].rfind(' ');
    if (space == std::string::npos) return std::nullopt;
    const std::string name = lines[i].substr(0, space);
    const std::string_view state = std::string_view(lines[i]).substr(space + 1);
    if (!IsBoardFileName(name) || (state != "old" && state != "new")) return std::nullopt;
    journal.entries.push_back({name, state == "old"});
  }
  return journal;
}

}  // namespace

bool Sync(const platform::Folder& folder, std::string& problem) {
  int error = 0;
  if (platform::SyncFolder(folder, error)) return true;
  problem = folder.Shown() + ": cannot be synced" + Reason(error);
  return false;
}

bool RemoveIfThere(const platform::Folder& folder, const std::string& name, std::string& problem) {
  int error = 0;
  if (platform::RemoveEntry(folder, name, error) || error == ENOENT) return true;
  problem = EntryPath(folder, name) + ": cannot be removed" + Reason(error);
  return false;
}

bool IsBoardFileName(std::string_view name) {
  return std::any_of(BoardFileNames.begin(), BoardFileNames.end(),
                     [&](std::string_view file) { return SameNameIgnoringCase(name, file); });
}

bool IsLeftoverName(std::string_view name) {
  for (const std::string_view suffix : {TemporarySuffix, SecondNameSuffix}) {
    if (name.size() > suffix.size() && name.ends_with(suffix) &&
        IsBoardFileName(name.substr(0, name.size() - suffix.size()))) {
      return true;
    }
  }
  return false;
}

bool IsOwnEntryName(std::string_view name) {
  return name == JournalName || name == NewJournalName || name == platform::FolderLockName || IsLeftoverName(name);
}

std::string TemporaryOf(const std::string& name) { return name + std::string(TemporarySuffix); }

std::string SecondNameOf(const std::string& name) { return name + std::string(SecondNameSuffix); }

std::string EntryPath(const platform::Folder& folder, std::string_view name) { return JoinPath(folder.Shown(), name); }

bool ReadJournal(const platform::Folder& folder, std::optional<Journal>& journal, std::string& problem) {
  journal.reset();
  const std::string name(JournalName);
  const std::string path = EntryPath(folder, name);
  platform::FileKind kind = platform::FileKind::Unknown;
  int error = 0;
  const int fd = platform::OpenEntry(folder, name, false, kind, error);
  if (fd < 0 && kind == platform::FileKind::Absent) return true;
  if (fd < 0) {
    problem = error != 0 ? path + ": cannot be read" + Reason(error)
                         : path + ": " + std::string(platform::KindName(kind)) + ", not a regular file";
    problem += "; the folder is left as it is";
    return false;
  }
  bool tooLarge = false;
  const std::optional<std::string> text = platform::ReadUpTo(fd, MaxJournalSize, tooLarge, error);
  (void)platform::CloseFile(fd);
  if (!text) {
    problem = path + ": cannot be read" + Reason(error) + "; the folder is left as it is";
    return false;
  }
  if (!tooLarge) journal = ParseJournal(*text);
  if (!journal) {
    problem = path + ": not a journal of qbbsconf's; the folder is left as it is";
    return false;
  }
  return true;
}

bool WriteJournal(const platform::Folder& folder, JournalWay way, const std::vector<JournalEntry>& entries,
                  std::string& problem) {
  std::string text = std::string(JournalHead) + '\n' + (way == JournalWay::Forward ? "forward" : "back") + '\n';
  for (const JournalEntry& entry : entries) text += entry.name + (entry.hadOld ? " old\n" : " new\n");
  const std::string name(NewJournalName);
  if (!RemoveIfThere(folder, name, problem)) return false;
  int error = 0;
  // Only its owner may write it, whatever the umask: what it says is what
  // the next run renames and removes. Whoever may read the folder may read
  // it, as a reader of the board it tells of needs to.
  const int fd = platform::CreateEntry(folder, name, platform::FileAccess{0644, -1, -1}, error);
  if (fd < 0) {
    problem = EntryPath(folder, name) + ": cannot be created" + Reason(error);
    return false;
  }
  const bool written = platform::WriteAll(fd, text) && platform::SyncFile(fd);
  const int writeError = errno;
  const platform::Status closed = platform::CloseFile(fd);
  if (!written || !closed) {
    problem = EntryPath(folder, name) + ": cannot be written" + Reason(written ? closed.Error() : writeError);
    std::string ignored;
    RemoveIfThere(folder, name, ignored);
    return false;
  }
  if (!platform::RenameEntry(folder, name, std::string(JournalName), error)) {
    problem = EntryPath(folder, name) + ": cannot be renamed into place" + Reason(error);
    std::string ignored;
    RemoveIfThere(folder, name, ignored);
    return false;
  }
  return Sync(folder, problem);
}

bool RemoveJournal(const platform::Folder& folder, std::string& problem) {
  return RemoveIfThere(folder, std::string(JournalName), problem) && Sync(folder, problem);
}

}  // namespace qbbs

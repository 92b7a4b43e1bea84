#include "qbbsconf/find_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "common/locate.h"
#include "common/path_text.h"
#include "common/platform.h"
#include "qbbsconf/archive/archive_reader.h"
#include "qbbsconf/archive/problem_lines.h"
#include "qbbsconf/board_file_path.h"
#include "qbbsconf/document/document_export.h"
#include "qbbsconf/document/document_writer.h"
#include "qbbsconf/exit_status.h"
#include "qbbsconf/messages.h"
#include "qbbsconf/shown_text.h"
#include "qbbsconf/store/board_files.h"
#include "qbbsconf/store/board_journal.h"
#include "qbbsconf/store/board_reading.h"
#include "qbbsconf/store/location_text.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  bool folder = false;                // a folder, not a link to one
  bool regular = false;               // a regular file, not a link to one
  EntryKind kind = EntryKind::Other;  // what it is as a board file, a link followed
  std::string unknown{};              // why what it is cannot be told (a name too long); empty when it can
  // Sorting by name with a folder's "/" after it puts every path of the
  // walk in byte order.
  std::string Key() const { return folder ? name + '/' : name; }
};

// "1 file", "0 files", "2 files".
std::string Counted(std::uint64_t count, std::string_view thing) {
  return std::to_string(count) + ' ' + std::string(thing) + (count == 1 ? "" : "s");
}

class BoardFinder {
 public:
  explicit BoardFinder(const StandardOutput& output) : output_(output), progress_(platform::IsTerminal(2)) {}

  void Walk(const std::string& path);
  int Finish();

 private:
  void WalkFolder(const std::string& folder);
  void BoardFileGiven(const std::string& path);
  // `named`: a path given on the command line.
  void LookAtFile(const std::string& path, bool named);
  void LookAtArchive(const std::string& path, bool named);
  // The board of `folder`, whose entries are `entries`.
  void FolderBoard(const std::string& folder, const std::vector<Entry>& entries);
  void Emit(const std::string& path, const std::vector<std::string>* inside, Board& board,
            const std::array<std::string, BoardFileKinds.size()>& names);
  void Skipped(const std::string& message);
  // A message that skips nothing.
  void Note(const std::string& message);
  void Flush();
  // The progress line on a terminal, at most every 100 ms unless `now`.
  void ShowProgress(bool now = false);
  void EraseProgress();

  const StandardOutput& output_;
  bool progress_;
  std::size_t shownWidth_ = 0;
  std::chrono::steady_clock::time_point lastShown_{};
  std::uint64_t files_ = 0, archives_ = 0, boards_ = 0, problems_ = 0;
  std::string out_;
  bool skipped_ = false;
  std::vector<std::string> boardFileFolders_;  // folders given by a board file's path
  bool writeFailed_ = false;
  Bytes bytes_;  // room for one board file, kept from one to the next
};

void BoardFinder::Walk(const std::string& path) {
  if (writeFailed_) return;
  std::error_code error;
  const fs::file_status status = fs::status(platform::PathOfText(path), error);
  if (error || !fs::exists(status)) {
    Skipped(path + ": cannot be read (" + (error ? error.message() : "no such file or directory") + ")");
  } else if (fs::is_directory(status)) {
    WalkFolder(path);
  } else if (NamesBoardFile(path)) {
    BoardFileGiven(path);
  } else {
    LookAtFile(path, true);
  }
}

// The entries of `folder` in the walk's order; false, with the error, when
// it cannot be listed.
bool ListEntries(const std::string& folder, std::vector<Entry>& entries, std::error_code& error) {
  entries.clear();
  for (fs::directory_iterator it(platform::PathOfText(folder), error), end; !error && it != end; it.increment(error)) {
    // The entry itself: a symbolic link is never followed, so the walk
    // stays inside the tree and meets no folder twice.
    std::error_code typeError;
    const fs::file_type type = it->symlink_status(typeError).type();
    Entry& entry = entries.emplace_back(Entry{platform::TextOfPath(it->path().filename()),
                                              type == fs::file_type::directory, type == fs::file_type::regular});
    entry.kind = entry.regular ? EntryKind::Regular : entry.folder ? EntryKind::Folder : EntryKind::Other;
    if (typeError) entry.unknown = typeError.message();
    // A board file's name through a link is read as the file it leads to,
    // as export and the report programs read it.
    if (type == fs::file_type::symlink && BoardKindOf(entry.name)) {
      const fs::file_type target = it->status(typeError).type();
      entry.kind = typeError                            ? EntryKind::Other
                   : target == fs::file_type::regular   ? EntryKind::LinkToRegular
                   : target == fs::file_type::directory ? EntryKind::Folder
                                                        : EntryKind::Other;
    }
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.Key() < y.Key(); });
  return !error;
}

void BoardFinder::WalkFolder(const std::string& folder) {
  std::vector<Entry> entries;
  std::error_code error;
  if (!ListEntries(folder, entries, error)) {
    Skipped(folder + ": cannot be listed (" + error.message() + ")");
    return;
  }
  FolderBoard(folder, entries);
  for (const Entry& entry : entries) {
    if (writeFailed_) return;
    // What an import leaves in a board's folder is read with the board, or
    // is the lock: none of it is looked at on its own.
    if (!entry.folder && IsOwnEntryName(entry.name)) continue;
    const std::string path = JoinPath(folder, entry.name);
    // One under a board file's name is named with the folder's board.
    if (!entry.unknown.empty() && !BoardKindOf(entry.name)) {
      Skipped(path + ": cannot be looked at (" + entry.unknown + ")");
    } else if (entry.folder) {
      WalkFolder(path);
    } else if (entry.regular && !BoardKindOf(entry.name)) {
      LookAtFile(path, false);
    }
  }
}

// A board file is read with its folder's board, which is given in its
// place (once, however many of its files are named); a folder that gives
// none is named.
void BoardFinder::BoardFileGiven(const std::string& path) {
  const std::string folder = FolderOfPath(path);
  if (std::find(boardFileFolders_.begin(), boardFileFolders_.end(), folder) != boardFileFolders_.end()) return;
  boardFileFolders_.push_back(folder);
  std::vector<Entry> entries;
  std::error_code error;
  if (!ListEntries(folder, entries, error)) {
    Skipped(folder + ": cannot be listed (" + error.message() + ")");
    return;
  }
  const std::uint64_t before = boards_;
  const bool skippedBefore = skipped_;
  skipped_ = false;
  FolderBoard(folder, entries);
  if (boards_ == before && !skipped_) Skipped(path + ": a board file, but its folder " + folder + " gives no board");
  skipped_ = skipped_ || skippedBefore;
}

// The board files directly in `folder`, chosen as `export FOLDER` chooses
// them (ChooseBoardFiles).
BoardFileChoice ChoiceIn(const std::vector<Entry>& entries) {
  std::vector<FolderEntry> named;
  for (const Entry& entry : entries) {
    if (BoardKindOf(entry.name)) named.push_back({entry.name, entry.kind});
  }
  return ChooseBoardFiles(named);
}

void BoardFinder::FolderBoard(const std::string& folder, const std::vector<Entry>& entries) {
  const std::uint64_t boardFiles = ChoiceIn(entries).matching;
  const bool journal =
      std::any_of(entries.begin(), entries.end(), [](const Entry& entry) { return entry.name == JournalName; });
  if (boardFiles == 0 && !journal) return;
  // Chosen and read under the folder's lock, as export reads it; where an
  // import stopped, the board its journal says the folder holds.
  const FolderReading reading = LockForReading(folder);
  for (const std::string& problem : reading.problems) Skipped(problem);
  if (reading.problems.empty()) {
    qbbs::FolderBoard read = ReadFolderBoard(reading.folder, bytes_);
    if (read.notice) {
      EraseProgress();
      ToStandardError("qbbsconf: " + Shown(*read.notice) + '\n');
    }
    for (const std::string& problem : read.problems) Skipped(problem);
    if (read.problems.empty() && read.Any()) Emit(folder, nullptr, read.board, read.names);
  }
  // Counted once they are read; a name in another letter case beside one
  // taken is looked at no further.
  files_ += boardFiles;
  ShowProgress();
}

// The progress line counts the file once it is done with.
void BoardFinder::LookAtFile(const std::string& path, bool named) {
  LookAtArchive(path, named);
  ++files_;
  ShowProgress();
}

void BoardFinder::LookAtArchive(const std::string& path, bool named) {
  std::string problem;
  // A path given is taken as it leads, a link too; a name of a listing is
  // a regular file, not a link to one.
  const int fd = OpenRegularFile(path, named, problem);
  if (fd < 0) {
    Skipped(problem);
    return;
  }
  ArchiveContents contents = ReadArchiveFile(fd);
  (void)platform::CloseFile(fd);
  archives_ += contents.archivesRead;
  if (!contents.isArchive) return;
  if (!contents.failure.empty()) {
    Skipped(path + ": cannot be read: " + contents.failure);
    return;
  }
  for (const std::string& line : ProblemLines(path, contents.problems)) Skipped(line);
  for (ArchivedBoard& board : contents.boards) {
    if (writeFailed_) return;
    Emit(path, &board.inside, board.board, board.members);
  }
}

void BoardFinder::Emit(const std::string& path, const std::vector<std::string>* inside, Board& board,
                       const std::array<std::string, BoardFileKinds.size()>& names) {
  // Names need not be UTF-8: one that is not is written in the form that
  // export takes back (LocationText). The document, written as export
  // writes it but on one line, is its last member.
  DocumentWriter line(
      [&](std::string_view piece) {
        out_.append(piece);
        return true;
      },
      true);
  line.OpenObject();
  line.Name("path");
  line.Text(LocationText(path));
  if (inside) {
    line.Name("inside");
    line.OpenList();
    for (const std::string& part : *inside) line.Text(LocationText(part));
    line.Close();
  }
  // What `qbbsconf export` takes to give this board's document alone.
  line.Name("location");
  line.Text(LocationText(inside ? path + ':' + InsideText(*inside) : path));
  line.Name("files");
  line.OpenObject();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!board[i]) continue;
    line.Name(BoardFileKinds[i].fileName);
    line.Text(LocationText(names[i]));
  }
  line.Close();
  // Each file that is not its records exactly, with the bytes past them,
  // which the document keeps; each also said on standard error.
  const std::string location = inside ? path + ':' + InsideText(*inside) : path;
  bool anyPast = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::optional<std::size_t> past = board[i] ? BytesPastRecords(i, board[i]->size()) : std::nullopt;
    if (!past) continue;
    if (!anyPast) {
      line.Name("bytesPastRecords");
      line.OpenObject();
    }
    anyPast = true;
    line.Name(BoardFileKinds[i].fileName);
    line.Integer(static_cast<long long>(*past));
    Note(PastRecordsNote(location, i, board[i]->size()));
  }
  if (anyPast) line.Close();
  line.Name("document");
  WriteBoardDocument(line, board);
  line.Close();
  line.Finish();
  ++boards_;
  board = {};
  if (out_.size() >= (std::size_t{1} << 16)) Flush();
}

void BoardFinder::Note(const std::string& message) {
  EraseProgress();
  ToStandardError("qbbsconf: " + Shown(message) + '\n');
}

void BoardFinder::Skipped(const std::string& message) {
  skipped_ = true;
  ++problems_;
  EraseProgress();
  const std::string line = "qbbsconf: " + Shown(message) + '\n';
  ToStandardError(line);
}

void BoardFinder::Flush() {
  if (writeFailed_ || out_.empty()) return;
  // A message of the write's failure starts a line of its own.
  EraseProgress();
  writeFailed_ = !output_.Write(out_);
  out_.clear();
  // The line shown counts at once every board just written.
  ShowProgress(true);
}

void BoardFinder::ShowProgress(bool now) {
  if (!progress_) return;
  const auto time = std::chrono::steady_clock::now();
  if (!now && shownWidth_ > 0 && time - lastShown_ < std::chrono::milliseconds(100)) return;
  lastShown_ = time;
  std::string text = "qbbsconf: " + Counted(files_, "file") + " and " + Counted(archives_, "archive") + " looked at, " +
                     Counted(boards_, "board") + " found";
  const std::size_t width = text.size();
  if (width < shownWidth_) text.append(shownWidth_ - width, ' ');
  shownWidth_ = width;
  ToStandardError('\r' + text);
}

void BoardFinder::EraseProgress() {
  if (shownWidth_ == 0) return;
  ToStandardError('\r' + std::string(shownWidth_, ' ') + '\r');
  shownWidth_ = 0;
}

int BoardFinder::Finish() {
  Flush();
  EraseProgress();
  // On a terminal the progress line gives way to a summary that stays.
  if (progress_) {
    const std::string problems = problems_ == 0 ? "no problems" : Counted(problems_, "problem") + " named above";
    ToStandardError("qbbsconf: " + Counted(boards_, "board") + " found; " + Counted(files_, "file") + " and " +
                    Counted(archives_, "archive") + " looked at; " + problems + '\n');
  }
  return skipped_ || writeFailed_ ? 1 : 0;
}

}  // namespace

int FindBoards(const std::vector<std::string>& paths, const StandardOutput& output) {
  // Nothing is looked at for lines that could go nowhere.
  if (!output.Open()) return Failed;
  BoardFinder finder(output);
  for (const std::string& path : paths) finder.Walk(path);
  return finder.Finish();
}

}  // namespace qbbs

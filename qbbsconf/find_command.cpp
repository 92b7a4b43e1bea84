#include "qbbsconf/find_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>

#include "common/locate.h"
#include "common/path_text.h"
#include "common/platform.h"
#include "qbbsconf/board_file_path.h"
#include "qbbsconf/exit_status.h"
#include "qbbsconf/find_task.h"
#include "qbbsconf/find_workers.h"
#include "qbbsconf/messages.h"
#include "qbbsconf/shown_text.h"
#include "qbbsconf/store/board_files.h"
#include "qbbsconf/store/board_journal.h"
#include "qbbsconf/store/board_reading.h"
#ifndef _WIN32
#include "common/platform_workers.h"
#endif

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

#ifndef _WIN32
// How far the walk runs ahead of what it writes: the items handed on and
// not yet written, for each worker, and the bytes of the results among them
// that wait for their turn. A task that takes long holds back the writing
// of every item after it; the other workers go on with later items until
// one of the two is reached, so that a few slow archives among many quick
// ones do not leave them idle.
constexpr std::size_t ItemsAheadPerWorker = 64;
constexpr std::size_t MostWaitingResultBytes = std::size_t{16} << 20;

// The bytes that a result holds until it is written.
std::size_t HeldBytes(const TaskResult& result) {
  std::size_t bytes = 0;
  for (const TaskEvent& event : result.events) bytes += event.text.size();
  return bytes;
}
#endif

// "1 file", "0 files", "2 files".
std::string Counted(std::uint64_t count, std::string_view thing) {
  return std::to_string(count) + ' ' + std::string(thing) + (count == 1 ? "" : "s");
}

// What the walk meets, in the order it is written: a problem known at once
// (a folder that cannot be listed), or a task, whose result is written
// once it is done and every item before it is written.
struct WalkItem {
  std::optional<FindTask> task;
  std::string problem{};         // without a task: the problem
  std::uint64_t files = 0;       // files counted once it is written
  std::string givenBoardFile{};  // the board file given for this folder's board, if any
};

class BoardFinder {
 public:
  BoardFinder(const StandardOutput& output, const FindOptions& options);

  void Walk(const std::string& path);
  int Finish();

 private:
  // The walk, which lists folders and hands on the rest.
  void WalkFolder(const std::string& folder, bool given);
  void BoardFileGiven(const std::string& path);
  // The board of `folder`, whose entries are `entries`; `given`: the board
  // file named on the command line that it is read for.
  void FolderBoard(const std::string& folder, const std::vector<Entry>& entries, const std::string& given = "");
  void LookAtFile(const std::string& path, bool named);
  // Whether the shard asked for holds the entry `name` of a path given.
  bool InShard(std::string_view name) const { return !shard_ || PartOf(name, shard_->parts) == shard_->part; }
  void Add(WalkItem item);

  // Many at once: the tasks handed to the workers, the items written in
  // order as their results come, until at most `left` wait.
  void WriteInTurn(std::size_t left);
#ifndef _WIN32
  void HandOut();
  void WriteReady();
  void AwaitResults();
#endif
  void StopWorkers();

  // The writing, in the walk's order.
  void Write(const WalkItem& item, const TaskResult& result);
  void Skipped(const std::string& message);
  // A message that skips nothing.
  void Note(const std::string& message);
  void Flush();
  // The progress line on a terminal, at most every 100 ms unless `now`.
  void ShowProgress(bool now = false);
  void EraseProgress();

  const StandardOutput& output_;
  bool progress_;
  std::optional<Shard> shard_;
  std::size_t shownWidth_ = 0;
  std::chrono::steady_clock::time_point lastShown_{};
  std::uint64_t files_ = 0, archives_ = 0, boards_ = 0, problems_ = 0;
  std::string out_;
  bool skipped_ = false;
  std::vector<std::string> boardFileFolders_;  // folders given by a board file's path
  bool writeFailed_ = false;
  Bytes bytes_;  // room for one board file, kept from one to the next

  // An item handed on and not yet written.
  struct Waiting {
    WalkItem item;
    bool handedOut = false;
    std::optional<TaskResult> result{};
  };
  std::deque<Waiting> waiting_;
  std::uint64_t firstWaiting_ = 0;  // the number of waiting_.front() in the walk
  std::size_t mostWaiting_ = 0;     // how many may wait
  std::size_t waitingBytes_ = 0;    // what the results that wait hold (HeldBytes)
#ifndef _WIN32
  std::unique_ptr<FindWorkers> workers_;  // none: each task done here, at once
#endif
};

BoardFinder::BoardFinder(const StandardOutput& output, const FindOptions& options)
    : output_(output), progress_(platform::IsTerminal(2)), shard_(options.shard) {
#ifndef _WIN32
  // Started before the walk, while this process's heap is small.
  const unsigned jobs = options.jobs == 0 ? platform::UsableProcessors() : options.jobs;
  if (jobs > 1) {
    workers_ = std::make_unique<FindWorkers>(jobs);
    mostWaiting_ = ItemsAheadPerWorker * workers_->Count();
    if (workers_->Count() == 0) workers_.reset();
  }
#endif
}

// The last name of `path`, by which a path given that is no folder falls
// in a shard.
std::string LastName(const std::string& path) { return platform::TextOfPath(platform::PathOfText(path).filename()); }

void BoardFinder::Walk(const std::string& path) {
  if (writeFailed_) return;
  std::error_code error;
  const fs::file_status status = fs::status(platform::PathOfText(path), error);
  // What is said of a path itself, every shard says: each learns of it.
  if (error || !fs::exists(status)) {
    Add({.task = std::nullopt,
         .problem = path + ": cannot be read (" + (error ? error.message() : "no such file or directory") + ")"});
  } else if (fs::is_directory(status)) {
    WalkFolder(path, true);
  } else if (!InShard(LastName(path))) {
    return;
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

// `given`: a path given, whose entries are the ones a shard takes or
// leaves, its own board standing as the entry ".".
void BoardFinder::WalkFolder(const std::string& folder, bool given) {
  std::vector<Entry> entries;
  std::error_code error;
  if (!ListEntries(folder, entries, error)) {
    Add({.task = std::nullopt, .problem = folder + ": cannot be listed (" + error.message() + ")"});
    return;
  }
  if (!given || InShard(".")) FolderBoard(folder, entries);
  for (const Entry& entry : entries) {
    if (writeFailed_) return;
    if (given && !InShard(entry.name)) continue;
    // What an import leaves in a board's folder is read with the board, or
    // is the lock: none of it is looked at on its own.
    if (!entry.folder && IsOwnEntryName(entry.name)) continue;
    const std::string path = JoinPath(folder, entry.name);
    // One under a board file's name is named with the folder's board.
    if (!entry.unknown.empty() && !BoardKindOf(entry.name)) {
      Add({.task = std::nullopt, .problem = path + ": cannot be looked at (" + entry.unknown + ")"});
    } else if (entry.folder) {
      WalkFolder(path, false);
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
    Add({.task = std::nullopt, .problem = folder + ": cannot be listed (" + error.message() + ")"});
    return;
  }
  FolderBoard(folder, entries, path);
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

// The file of the board given when `given` is the board file named for it,
// said when the folder gives no board.
std::string NoBoardProblem(const std::string& given, const std::string& folder) {
  return given + ": a board file, but its folder " + folder + " gives no board";
}

void BoardFinder::FolderBoard(const std::string& folder, const std::vector<Entry>& entries, const std::string& given) {
  const std::uint64_t boardFiles = ChoiceIn(entries).matching;
  const bool journal =
      std::any_of(entries.begin(), entries.end(), [](const Entry& entry) { return entry.name == JournalName; });
  if (boardFiles == 0 && !journal) {
    if (!given.empty()) Add({.task = std::nullopt, .problem = NoBoardProblem(given, folder)});
    return;
  }
  // Counted once they are read; a name in another letter case beside one
  // taken is looked at no further.
  Add({.task = FindTask{TaskKind::FolderBoard, folder}, .files = boardFiles, .givenBoardFile = given});
}

// The progress line counts the file once it is done with.
void BoardFinder::LookAtFile(const std::string& path, bool named) {
  Add({.task = FindTask{named ? TaskKind::NamedFile : TaskKind::ListedFile, path}, .files = 1});
}

void BoardFinder::Add(WalkItem item) {
  if (writeFailed_) return;
#ifndef _WIN32
  if (workers_) {
    const bool ready = !item.task;
    waiting_.push_back({std::move(item)});
    if (ready) waiting_.back().result = TaskResult{};
    WriteInTurn(mostWaiting_ - 1);
    return;
  }
#endif
  Write(item, item.task ? RunTask(*item.task, bytes_) : TaskResult{});
}

void BoardFinder::WriteInTurn(std::size_t left) {
#ifndef _WIN32
  for (;;) {
    HandOut();
    WriteReady();
    if (writeFailed_ || (waiting_.size() <= left && waitingBytes_ < MostWaitingResultBytes)) return;
    AwaitResults();
  }
#else
  (void)left;
#endif
}

#ifndef _WIN32
void BoardFinder::HandOut() {
  for (std::size_t i = 0; i < waiting_.size() && workers_->AnyIdle(); ++i) {
    Waiting& waiting = waiting_[i];
    if (waiting.handedOut || waiting.result) continue;
    workers_->Give(firstWaiting_ + i, *waiting.item.task);
    waiting.handedOut = true;
  }
}

void BoardFinder::WriteReady() {
  while (!waiting_.empty() && waiting_.front().result && !writeFailed_) {
    // Out of the queue first: a failed write empties it.
    const Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    ++firstWaiting_;
    waitingBytes_ -= HeldBytes(*next.result);
    Write(next.item, *next.result);
  }
}

void BoardFinder::AwaitResults() {
  if (!workers_->AnyBusy()) {
    // No worker is left to do it (none could be started again): the
    // next one is done here.
    for (Waiting& waiting : waiting_) {
      if (waiting.result) continue;
      waiting.result = RunTask(*waiting.item.task, bytes_);
      waitingBytes_ += HeldBytes(*waiting.result);
      return;
    }
    return;
  }
  for (auto& [item, result] : workers_->Collect()) {
    waitingBytes_ += HeldBytes(result);
    waiting_[item - firstWaiting_].result = std::move(result);
  }
}
#endif

void BoardFinder::StopWorkers() {
#ifndef _WIN32
  if (workers_) workers_->Stop();
  waiting_.clear();
  waitingBytes_ = 0;
#endif
}

void BoardFinder::Write(const WalkItem& item, const TaskResult& result) {
  if (!item.task) {
    Skipped(item.problem);
    return;
  }
  archives_ += result.archivesRead;
  bool anyLine = false;
  bool anySkipped = false;
  for (const TaskEvent& event : result.events) {
    if (writeFailed_) break;
    if (event.kind == TaskEvent::Kind::Skipped) {
      anySkipped = true;
      Skipped(event.text);
    } else if (event.kind == TaskEvent::Kind::Note) {
      Note(event.text);
    } else {
      anyLine = true;
      out_.append(event.text);
      ++boards_;
      if (out_.size() >= (std::size_t{1} << 16)) Flush();
    }
  }
  files_ += item.files;
  ShowProgress();
  if (!item.givenBoardFile.empty() && !anyLine && !anySkipped)
    Skipped(NoBoardProblem(item.givenBoardFile, item.task->path));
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
  // Nothing more is written: what the workers do is lost work.
  if (writeFailed_) StopWorkers();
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
  WriteInTurn(0);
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

int FindBoards(const std::vector<std::string>& paths, const FindOptions& options, const StandardOutput& output) {
  // Nothing is looked at for lines that could go nowhere.
  if (!output.Open()) return Failed;
  BoardFinder finder(output, options);
  for (const std::string& path : paths) finder.Walk(path);
  return finder.Finish();
}

}  // namespace qbbs

// What the tests of stopped, held and raced imports share: the two boards
// an import goes between, a run of qbbsconf held at one of its system calls
// while the test changes the folder under it, the lines a reader and
// `recover` give where an import stopped, and a folder's entries as lstat
// sees them.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace qbbs::test {

// The document `old` of the demo board with one member of each of its
// four files changed: an import of it over the demo board replaces every
// file, where one that holds its new bytes already would be left as it is.
inline std::string NewBoardOf(const std::string& old) {
  std::string changed = old;
  const std::pair<std::string_view, std::string_view> changes[] = {
      {"\"sysopName\": \"Ada Sysop\"", "\"sysopName\": \"Bea Sysop\""},
      {"\"areaName\": \"Local: For sale and wanted\"", "\"areaName\": \"Local: Swap shop\""},
      {"\"areaName\": \"Games\"", "\"areaName\": \"Plays\""},
      {"\"errorLevel\": 50,", "\"errorLevel\": 51,"},
  };
  for (const auto& [from, to] : changes) {
    const std::size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) changed.replace(at, from.size(), to);
  }
  return changed;
}

}  // namespace qbbs::test

#ifndef _WIN32

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/sanitizers.h"

namespace qbbs::test {

// The calls that rename, whichever the C library makes.
inline constexpr const char* RenameCalls = "rename,renameat,renameat2";

// What an import stopped in a folder left there, as a reader tells it.
enum class Stopped { None, BeforeChanges, Forward, Back };

// The line a reader writes once for a folder where an import stopped.
inline std::string ReaderLine(const std::filesystem::path& folder, Stopped stopped) {
  const std::string dir = folder.string();
  switch (stopped) {
    case Stopped::None:
      return "";
    case Stopped::BeforeChanges:
      return "qbbsconf: " + dir +
             ": an import stopped before it changed anything; the board read is the old one; qbbsconf recover " + dir +
             " removes what it left\n";
    case Stopped::Forward:
      return "qbbsconf: " + dir +
             ": an import stopped before it ended; the board read is the new one; qbbsconf recover " + dir +
             " finishes it\n";
    case Stopped::Back:
      return "qbbsconf: " + dir +
             ": an import stopped before it ended; the board read is the old one; qbbsconf recover " + dir +
             " undoes it\n";
  }
  return "";
}

// The line `recover` writes for what it found.
inline std::string RecoverLine(const std::filesystem::path& folder, Stopped stopped) {
  const std::string dir = "qbbsconf: " + folder.string();
  switch (stopped) {
    case Stopped::None:
      return dir + ": no stopped import to finish or undo; nothing was changed\n";
    case Stopped::BeforeChanges:
      return dir +
             ": the files an import stopped before it changed anything left were removed; the board is the old one\n";
    case Stopped::Forward:
      return dir + ": an import stopped before it ended was finished; the board is the new one\n";
    case Stopped::Back:
      return dir + ": an import stopped before it ended was undone; the board is the old one\n";
  }
  return "";
}

// Which of the reader's lines `errors` is; nothing when it is none of them.
inline std::optional<Stopped> StoppedOf(const std::filesystem::path& folder, const std::string& errors) {
  for (const Stopped stopped : {Stopped::None, Stopped::BeforeChanges, Stopped::Forward, Stopped::Back}) {
    if (errors == ReaderLine(folder, stopped)) return stopped;
  }
  return std::nullopt;
}

// One entry of a folder as lstat sees it, and a regular file's bytes: what
// a run that changed nothing leaves as it was.
struct EntryState {
  unsigned mode = 0;
  unsigned owner = 0;
  unsigned links = 0;
  long long size = 0;
  unsigned long long inode = 0;
  long long modifiedNs = 0;
  long long changedNs = 0;
  std::string linkTarget;
  std::string bytes;
  bool operator==(const EntryState&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const EntryState& state) {
  out << "mode " << std::oct << state.mode << std::dec << ", owner " << state.owner << ", " << state.links << " links, "
      << state.size << " bytes, inode " << state.inode << ", modified " << state.modifiedNs << ", changed "
      << state.changedNs;
  if (!state.linkTarget.empty()) out << ", a link to " << state.linkTarget;
  return out;
}

// The folder itself (".") and each of its entries, by name.
using Entries = std::map<std::string, EntryState>;

inline EntryState StateOf(const std::filesystem::path& path) {
  struct stat info {};
  EntryState state;
  if (lstat(path.c_str(), &info) != 0) return state;
  state = {static_cast<unsigned>(info.st_mode),
           static_cast<unsigned>(info.st_uid),
           static_cast<unsigned>(info.st_nlink),
           static_cast<long long>(info.st_size),
           static_cast<unsigned long long>(info.st_ino),
           info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
           info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec,
           "",
           ""};
  if (S_ISLNK(info.st_mode)) {
    std::error_code error;
    state.linkTarget = std::filesystem::read_symlink(path, error).string();
  } else if (S_ISREG(info.st_mode)) {
    state.bytes = ReadBytes(path);
  }
  return state;
}

inline Entries EntriesOf(const std::filesystem::path& folder) {
  Entries entries{{".", StateOf(folder)}};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    entries[entry.path().filename().string()] = StateOf(entry.path());
  }
  return entries;
}

// Every regular file below `folder` with the set-user-ID bit, links not
// followed.
inline std::vector<std::string> SetUserIdFiles(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    struct stat info {};
    if (lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_ISUID)) {
      found.push_back(it->path().string());
    }
  }
  return found;
}

// How often any of `seen` occurs in `text`.
inline std::size_t Occurrences(const std::string& text, const std::vector<std::string>& seen) {
  std::size_t found = 0;
  for (const std::string& what : seen) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
  }
  return found;
}

// Where strace holds a run: its tracing and holding options, and what its
// trace shows once the run has reached the call held (a call is shown as
// it is entered).
struct Hold {
  std::vector<std::string> options;
  std::vector<std::string> seen;
  std::size_t times = 1;
};

// Runs qbbsconf with `options` under strace as `hold` says, its trace in
// `trace`; once the trace shows the call held, `meanwhile` changes what it
// will; then the run goes on. A wrapper the options give runs strace.
inline RunResult HeldRun(const std::string& strace, const Hold& hold, const std::filesystem::path& trace,
                         RunOptions options, const std::function<void()>& meanwhile) {
  std::vector<std::string> wrapper = options.wrapper;
  for (const std::string& word : {strace, std::string("-E"), NoLeakCheck(), std::string("-f"), std::string("-qq"),
                                  std::string("-o"), trace.string()}) {
    wrapper.push_back(word);
  }
  wrapper.insert(wrapper.end(), hold.options.begin(), hold.options.end());
  options.wrapper = wrapper;
  options.withTerminal = false;
  std::atomic<bool> ended = false;
  RunResult r;
  std::thread run([&] {
    r = RunProgram("qbbsconf", options);
    ended = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool reached = false;
  while (!ended && !reached && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    reached = Occurrences(ReadBytes(trace), hold.seen) >= hold.times;
  }
  EXPECT_TRUE(reached) << "the run made no call " << hold.seen.front() << " number " << hold.times << ": "
                       << ReadBytes(trace);
  meanwhile();
  run.join();
  return r;
}

// strace's options that kill a run at the `when`th call of `call`.
inline std::vector<std::string> KillAt(const std::string& strace, const std::string& call, int when) {
  return {strace,
          "-E",
          NoLeakCheck(),
          "-f",
          "-qq",
          "-o",
          "/dev/null",
          "-e",
          "trace=" + call,
          "-e",
          "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(when)};
}

// How many calls of each kind a run makes: its trace of them, read.
inline std::map<std::string, int> CallsIn(const std::string& log) {
  std::map<std::string, int> counts;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = std::min(log.find('\n', at), log.size());
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    // "PID call(..." with -f, the PID padded with spaces to a width.
    const std::size_t space = line.find(' '), paren = line.find('(');
    if (space == std::string::npos || paren == std::string::npos || paren < space) continue;
    const std::size_t call = line.find_first_not_of(' ', space);
    ++counts[line.substr(call, paren - call)];
  }
  return counts;
}

// The two boards an import goes between: the demo board ("old") and the
// same with a member of each file changed ("new").
class BoardPairFixture : public QbbsconfFixture {
 protected:
  void SetUp() override {
    PutDemoBoard(Board());
    old_ = Qbbsconf({"export", Board().string()}).output;
    ASSERT_FALSE(old_.empty());
    new_ = NewBoardOf(old_);
    newFile_ = DocumentFile(new_, "new.json");
    oldFile_ = DocumentFile(old_, "old.json");
  }

  // A folder holding the old board, written by an import.
  std::filesystem::path OldBoard(const std::string& name) {
    const std::filesystem::path folder = NewFolder(name);
    const RunResult r = Qbbsconf({"import", oldFile_.string(), folder.string()});
    EXPECT_EQ(r.status, 0) << r.errors;
    return folder;
  }

  // An import of the new board into `folder` killed at its `when`th rename
  // (the first puts its journal in place, each after it one board file).
  void KillImportAtRename(const std::string& strace, const std::filesystem::path& folder, int when) {
    const RunResult killed =
        RunProgram("qbbsconf", {.workDir = folder.parent_path(),
                                .withTerminal = false,
                                .wrapper = KillAt(strace, RenameCalls, when),
                                .arguments = {"import", newFile_.string(), folder.string(), "--force"}});
    EXPECT_TRUE(killed.signal != 0 || killed.status != 0) << "the import was not stopped: " << killed.errors;
  }

  std::string old_, new_;
  std::filesystem::path newFile_, oldFile_;
};

}  // namespace qbbs::test

#endif

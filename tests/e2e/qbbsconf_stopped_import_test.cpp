// An import stopped at any instant, and a recovery stopped at any instant:
// readers find the folder holding the old board or the new one, whole, and
// change nothing; recover leaves one of them and nothing the import left;
// and the folder's lock, which an import holds alone and readers share.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "board/board_files.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/e2e/qbbsconf_held_run.h"
#include "tests/support/sanitizers.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> BoardFiles(BoardFileNames.begin(), BoardFileNames.end());
// The board's files as a folder lists them, in byte order.
const std::vector<std::string> ListedBoardFiles = {"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT"};

// The system calls of an import that change the folder, or that the
// journal's order rests on.
const std::vector<std::string> ChangingCalls = {"openat", "write",  "fsync",    "fchmod",
                                                "fchown", "linkat", "renameat", "unlinkat"};

class StoppedImportTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    PutDemoBoard(Board());
    old_ = Qbbsconf({"export", Board().string()}).output;
    ASSERT_FALSE(old_.empty());
    // Every file changes: each is renamed into place, and each rename and
    // write is a place to stop the import at.
    new_ = NewBoardOf(old_);
    newFile_ = DocumentFile(new_, "new.json");
  }

  // A folder holding the old board, written by an import.
  fs::path OldBoard(const std::string& name) {
    const fs::path folder = NewFolder(name);
    const RunResult r = Qbbsconf({"import", DocumentFile(old_, name + ".json").string(), folder.string()});
    EXPECT_EQ(r.status, 0) << r.errors;
    return folder;
  }

  // How many calls of each kind in `calls` an import of the new board into
  // a folder of the old one makes.
  std::map<std::string, int> CallCounts(const std::string& strace) {
    const fs::path folder = OldBoard("counted");
    return CallCountsOf(strace, {"import", newFile_.string(), folder.string(), "--force"});
  }

  // How many calls of each kind in `calls` the run of `arguments` makes.
  std::map<std::string, int> CallCountsOf(const std::string& strace, const std::vector<std::string>& arguments) {
    const fs::path trace = NewFolder("trace") / "log";
    std::string kinds;
    for (const std::string& call : ChangingCalls) kinds += (kinds.empty() ? "" : ",") + call;
    const RunResult r =
        Qbbsconf(arguments,
                 {.wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", trace.string(), "-e", "trace=" + kinds}});
    EXPECT_EQ(r.status, 0) << r.errors;
    std::map<std::string, int> counts;
    const std::string log = ReadBytes(trace);
    trace_ = log;
    EXPECT_FALSE(log.empty()) << "strace wrote no trace: " << r.errors;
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

  // An import of the new board into `folder`, killed by strace at the
  // `when`th call of `call`: run as the tests run a program, save that a
  // signal ends it.
  RunResult KilledImport(const std::string& strace, const fs::path& folder, const std::string& call, int when) {
    return Killed(strace, {"import", newFile_.string(), folder.string(), "--force"}, call, when);
  }
  // The run of `arguments`, killed the same way.
  RunResult Killed(const std::string& strace, const std::vector<std::string>& arguments, const std::string& call,
                   int when) {
    return RunProgram("qbbsconf",
                      {.workDir = Work(),
                       .withTerminal = false,
                       .wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                                   "-e", "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(when)},
                       .arguments = arguments});
  }

  // Readers of `folder` after a stopped run: export and find, as root and,
  // where the tests run as root, as a user who may only read, each give
  // the old board or the new one whole, all the same one, say so in one
  // line where a stopped import is there, and change nothing. Which board
  // it is: true for the new one.
  bool ReadersAgree(const fs::path& folder) {
    const std::vector<std::string> listed = Listing(folder);
    std::vector<bool> asUser = {false};
    if (RunningAsRoot()) {
      asUser.push_back(true);
      OpenFoldersToEveryone();
      OpenToEveryone(folder);
      for (const auto& entry : fs::directory_iterator(folder)) OpenToEveryone(entry.path());
    }
    const FolderState opened = TakeFolderState(folder);
#ifndef _WIN32
    const Entries entries = EntriesOf(folder);
#endif
    std::optional<bool> isNew;
    for (const bool unprivileged : asUser) {
      SCOPED_TRACE(unprivileged ? "read by a user who may only read" : "read by root");
      const RunResult exported = Qbbsconf({"export", folder.string()}, {.unprivileged = unprivileged});
      EXPECT_EQ(exported.status, 0) << exported.errors;
      const bool wasOld = exported.output == old_, wasNew = exported.output == new_;
      EXPECT_TRUE(wasOld || wasNew) << "neither board";
      if (!isNew) isNew = wasNew;
      EXPECT_EQ(wasNew, *isNew) << "another board than the first reader's";
      EXPECT_LE(std::count(exported.errors.begin(), exported.errors.end(), '\n'), 1) << exported.errors;
      if (!exported.errors.empty()) {
        EXPECT_NE(exported.errors.find(wasNew ? "the board read is the new one" : "the board read is the old one"),
                  std::string::npos)
            << exported.errors;
      }
      const RunResult found = Qbbsconf({"find", folder.string()}, {.unprivileged = unprivileged});
      EXPECT_EQ(found.status, 0) << found.errors;
      EXPECT_EQ(found.errors, exported.errors);
      EXPECT_EQ(std::count(found.output.begin(), found.output.end(), '\n'), 1) << "not one board";
    }
    EXPECT_EQ(Listing(folder), listed) << "a reader changed the folder";
    EXPECT_EQ(TakeFolderState(folder), opened) << "a reader changed a file";
#ifndef _WIN32
    EXPECT_EQ(EntriesOf(folder), entries) << "a reader changed the folder or an entry's inode, owner or access";
#endif
    return isNew.value_or(false);
  }

  // `recover` leaves `folder` holding the board the readers read (`isNew`),
  // and nothing of the import; a second one finds nothing to do.
  void RecoverAgrees(const fs::path& folder, bool isNew) {
    const RunResult recovered = Qbbsconf({"recover", folder.string()});
    EXPECT_EQ(recovered.status, 0) << recovered.errors;
    EXPECT_EQ(Listing(folder), ListedBoardFiles) << "something of the import left behind";
    const RunResult after = Qbbsconf({"export", folder.string()});
    EXPECT_EQ(after.errors, "");
    EXPECT_EQ(after.output, isNew ? new_ : old_) << "recover gave another board than the readers read";
    const RunResult again = Qbbsconf({"recover", folder.string()});
    EXPECT_EQ(again.errors,
              "qbbsconf: " + folder.string() + ": no stopped import to finish or undo; nothing was changed\n");
  }

  const std::string& Trace() const { return trace_; }

  std::string old_, new_, trace_;
  fs::path newFile_;
};

// Killed at each system call of each kind that changes the folder, at every
// one of them in turn: readers read the old board or the new one whole and
// change nothing; recover leaves that board and nothing of the import; and
// the next import goes through.
TEST_F(StoppedImportTest, AnImportKilledAtAnyChangeLeavesTheOldBoardOrTheNew) {
#ifdef _WIN32
  GTEST_SKIP() << "the import is killed at its system calls by strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it kills the import at each of its system calls";
  const std::map<std::string, int> counts = CallCounts(strace);
  for (const std::string& call : ChangingCalls) {
    ASSERT_GT(counts.count(call) ? counts.at(call) : 0, 0) << "the import makes no " << call << " call: " << Trace();
  }
  int kills = 0, wasNew = 0, wasOld = 0;
  for (const auto& [call, count] : counts) {
    for (int when = 1; when <= count; ++when) {
      const std::string what = call + " " + std::to_string(when);
      SCOPED_TRACE(what);
      const fs::path folder = OldBoard("board-" + call + "-" + std::to_string(when));
      const RunResult killed = KilledImport(strace, folder, call, when);
      EXPECT_TRUE(killed.signal != 0 || killed.status != 0) << "the import was not stopped";
      ++kills;
      const bool isNew = ReadersAgree(folder);
      wasOld += !isNew;
      wasNew += isNew;
      RecoverAgrees(folder, isNew);
      const RunResult next =
          Qbbsconf({"import", DocumentFile(old_, "again.json").string(), folder.string(), "--force"});
      EXPECT_EQ(next.status, 0) << next.errors;
      EXPECT_EQ(next.errors, "");
    }
  }
  RecordProperty("kills", kills);
  std::printf("kill matrix of import: %d kills, %d left the old board, %d the new one\n", kills, wasOld, wasNew);
  EXPECT_GT(wasOld, 0);
  EXPECT_GT(wasNew, 0) << "no kill came after the journal";
#endif
}

// A recovery killed at any of its changes, of an import stopped going
// forward and of one turned back: readers still read one whole board and
// change nothing, and the next recover leaves that board.
TEST_F(StoppedImportTest, ARecoveryKilledAtAnyChangeLeavesTheOldBoardOrTheNew) {
#ifdef _WIN32
  GTEST_SKIP() << "the recovery is killed at its system calls by strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it kills the recovery at each of its system calls";
  struct StopCase {
    const char* what;
    const char* call;  // where the import is killed
    int when;
    bool turnedBack;  // the journal then goes back
    bool isNew;
    const char* recoverMakes;  // a call recover must make
  };
  // Killed at its third rename: the journal goes forward, one target
  // renamed and three to go; turned back there, as an import whose next
  // rename failed leaves it once its journal goes back. Killed at its
  // first, the journal's: the temporaries and second names are left.
  const std::vector<StopCase> stops = {
      {"an import stopped going forward", "renameat", 3, false, true, "renameat"},
      {"an import stopped going back", "renameat", 3, true, false, "renameat"},
      {"an import stopped before its journal", "renameat", 1, false, false, "unlinkat"},
  };
  const auto stopImport = [&](const StopCase& stop, const fs::path& folder) {
    ASSERT_TRUE(KilledImport(strace, folder, stop.call, stop.when).signal != 0) << "the import was not stopped";
    if (!stop.turnedBack) return;
    std::string journal = ReadBytes(folder / ".qbbsconf-journal");
    const std::size_t way = journal.find("\nforward\n");
    ASSERT_NE(way, std::string::npos) << journal;
    WriteBytes(folder / ".qbbsconf-journal", journal.replace(way, 9, "\nback\n"));
  };
  int kills = 0;
  for (const StopCase& stop : stops) {
    const fs::path counted = OldBoard(std::string("counted ") + stop.what);
    stopImport(stop, counted);
    const std::map<std::string, int> counts = CallCountsOf(strace, {"recover", counted.string()});
    ASSERT_GT(counts.count(stop.recoverMakes) ? counts.at(stop.recoverMakes) : 0, 0)
        << stop.what << ": recover makes no " << stop.recoverMakes << " call";
    for (const auto& [call, count] : counts) {
      for (int when = 1; when <= count; ++when) {
        SCOPED_TRACE(std::string(stop.what) + ", recover killed at " + call + " " + std::to_string(when));
        const fs::path folder = OldBoard(std::string("recovered ") + stop.what + " " + call + std::to_string(when));
        stopImport(stop, folder);
        const RunResult killed = Killed(strace, {"recover", folder.string()}, call, when);
        EXPECT_TRUE(killed.signal != 0 || killed.status != 0) << "recover was not stopped";
        ++kills;
        EXPECT_EQ(ReadersAgree(folder), stop.isNew);
        RecoverAgrees(folder, stop.isNew);
      }
    }
  }
  RecordProperty("kills", kills);
  std::printf("kill matrix of recover: %d kills\n", kills);
#endif
}

// What a stopped import leaves is finished by import and by recover, not by
// the readers: each says what it did in one line, and leaves nothing of it.
TEST_F(StoppedImportTest, ImportAndRecoverFinishAStoppedImportAndReadersDoNot) {
#ifdef _WIN32
  GTEST_SKIP() << "the import is killed at its system calls by strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it kills the import at one of its renames";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // the folder is appended
  };
  const fs::path oldFile = DocumentFile(old_, "old-again.json");
  const std::vector<Case> cases = {
      {"import", {"import", oldFile.string()}},
      {"recover", {"recover"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = OldBoard(std::string("recovered-by-") + c.what);
    // Killed at its third rename, the second of the board's files: the
    // journal goes forward.
    const RunResult killed = KilledImport(strace, folder, "renameat", 3);
    ASSERT_TRUE(killed.signal != 0 || killed.status != 0) << "the import was not stopped";
    const std::vector<std::string> left = Listing(folder);
    for (const char* reader : {"export", "find"}) {
      const RunResult read = Qbbsconf({reader, folder.string()});
      EXPECT_EQ(read.errors, "qbbsconf: " + folder.string() +
                                 ": an import stopped before it ended; the board read is the new one; qbbsconf "
                                 "recover " +
                                 folder.string() + " finishes it\n")
          << reader;
      EXPECT_EQ(Listing(folder), left) << reader << " changed the folder";
    }
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(folder.string());
    if (c.arguments[0] == "import") arguments.push_back("--force");
    const RunResult r = Qbbsconf(arguments);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "qbbsconf: " + folder.string() +
                            ": an import stopped before it ended was finished; the board is the new one\n");
    EXPECT_EQ(Listing(folder), ListedBoardFiles);
    EXPECT_EQ(Qbbsconf({"export", folder.string()}).output, c.arguments[0] == "import" ? old_ : new_);
  }
#endif
}

// A recovery going forward that meets a rename it cannot make turns back to
// the old board, says so, and leaves nothing of the import, as an import
// meeting the same failure does.
TEST_F(StoppedImportTest, ARecoveryThatCannotFinishTurnsBack) {
#ifdef _WIN32
  GTEST_SKIP() << "the rename is made to fail by strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it stops the import and fails a rename of recover";
  const fs::path folder = OldBoard("turned back");
  ASSERT_TRUE(KilledImport(strace, folder, "renameat", 3).signal != 0) << "the import was not stopped";
  // The recovery's first rename is MSGCFG.DAT's temporary over its target.
  const RunResult r =
      RunProgram("qbbsconf", {.workDir = Work(),
                              .withTerminal = false,
                              .wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e",
                                          "trace=renameat", "-e", "inject=renameat:error=EPERM:when=1"},
                              .arguments = {"recover", folder.string()}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors,
            "qbbsconf: " + (folder / "MSGCFG.DAT").string() + ": cannot be replaced (" + std::strerror(EPERM) +
                ")\nqbbsconf: " + folder.string() +
                ": an import stopped before it ended could not be finished and was undone; the board is the old "
                "one\n");
  EXPECT_EQ(Listing(folder), ListedBoardFiles);
  const RunResult after = Qbbsconf({"export", folder.string()});
  EXPECT_EQ(after.errors, "");
  EXPECT_EQ(after.output, old_);
#endif
}

// Temporaries and second names of earlier runs never keep an import from
// its names: under the lock they are removed first.
TEST_F(StoppedImportTest, LeftoversOfEarlierRunsAreRemovedUnderTheLock) {
  const fs::path folder = OldBoard("leftovers");
  WriteBytes(folder / "EVENTCFG.DAT.qbbsconf-new", "half a temporary");
  WriteBytes(folder / "msgcfg.dat.qbbsconf-old", "a second name");
  WriteBytes(folder / ".qbbsconf-journal-new", "qbbsconf journal\nforw");
  WriteBytes(folder / "NOTES.TXT.qbbsconf-new", "not a board file's");
  const RunResult r = Qbbsconf({"import", newFile_.string(), folder.string(), "--force"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "qbbsconf: " + folder.string() +
                          ": the files an import stopped before it changed anything left were removed; the board is "
                          "the old one\n");
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT",
                                                       "NOTES.TXT.qbbsconf-new", "QUICKCFG.DAT"}));
  EXPECT_EQ(Qbbsconf({"export", folder.string()}).output, new_);
}

// A journal that names anything but the board's files, or that is not
// whole, is no journal of qbbsconf's: the folder is left as it is.
TEST_F(StoppedImportTest, AJournalThatIsNotQbbsconfsIsLeftAlone) {
  const std::vector<std::pair<const char*, std::string>> journals = {
      {"a file that is not the board's", "qbbsconf journal\nforward\n../../etc/passwd old\n"},
      {"no way", "qbbsconf journal\nsideways\nQUICKCFG.DAT old\n"},
      {"another program's", "some other journal\n"},
  };
  for (const auto& [what, text] : journals) {
    SCOPED_TRACE(what);
    const fs::path folder = OldBoard(std::string("journal-") + what);
    WriteBytes(folder / "QUICKCFG.DAT.qbbsconf-new", "kept");
    WriteBytes(folder / ".qbbsconf-journal", text);
    const RunResult r = Qbbsconf({"export", folder.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "qbbsconf: " + (folder / ".qbbsconf-journal").string() +
                            ": not a journal of qbbsconf's; the folder is left as it is\n");
    EXPECT_EQ(ReadBytes(folder / "QUICKCFG.DAT.qbbsconf-new"), "kept");
  }
}

#ifndef _WIN32
// Holds the folder's lock as another run would: exclusive, as an import
// holds it, or shared, as an export does.
class FolderHolder {
 public:
  FolderHolder(const fs::path& folder, bool shared) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(flock(fd_, shared ? LOCK_SH : LOCK_EX), 0);
  }
  ~FolderHolder() { Release(); }
  FolderHolder(const FolderHolder&) = delete;
  FolderHolder& operator=(const FolderHolder&) = delete;
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};
#endif

// Readers share the folder and wait for an import; an import waits for
// every reader. Each run is held up by a holder of the lock that lets go
// after a while: the run must not end before.
TEST_F(StoppedImportTest, ExportSharesTheFolderAndImportHoldsItAlone) {
#ifdef _WIN32
  GTEST_SKIP() << "the holder takes an flock";
#else
  struct LockCase {
    const char* what;
    bool sharedHolder;
    const char* command;
    bool waits;
  };
  const LockCase cases[] = {
      {"an export beside a reader", true, "export", false},
      {"an export while an import runs", false, "export", true},
      {"an import while a reader reads", true, "import", true},
      {"a find while an import runs", false, "find", true},
  };
  constexpr auto HeldFor = std::chrono::milliseconds(600);
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = OldBoard(std::string("held-") + c.what);
    std::vector<std::string> arguments = {c.command};
    if (std::string(c.command) == "import") arguments.push_back(newFile_.string());
    arguments.push_back(folder.string());
    if (std::string(c.command) == "import") arguments.push_back("--force");
    FolderHolder holder(folder, c.sharedHolder);
    const auto start = std::chrono::steady_clock::now();
    std::thread release([&] {
      std::this_thread::sleep_for(HeldFor);
      holder.Release();
    });
    const RunResult r = Qbbsconf(arguments);
    const auto took = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_EQ(r.status, 0) << r.errors;
    if (c.waits) {
      EXPECT_GE(took, HeldFor) << "it did not wait for the holder";
    } else {
      EXPECT_LT(took, HeldFor) << "it waited for a reader";
    }
  }
#endif
}

// A reader that holds the lock longer than an import waits is named as a
// reader of the folder, not as another import.
TEST_F(StoppedImportTest, AReaderThatHoldsTheFolderIsNamedAsOne) {
#ifdef _WIN32
  GTEST_SKIP() << "the holder takes an flock";
#else
  const fs::path folder = OldBoard("held by a reader");
  const std::string listed = Qbbsconf({"export", folder.string()}).output;
  FolderHolder reader(folder, true);
  const RunResult r = Qbbsconf({"import", newFile_.string(), folder.string(), "--force"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "qbbsconf: " + folder.string() +
                          ": in use by another run that reads it, still after 10 seconds; nothing was written\n");
  reader.Release();
  EXPECT_EQ(Qbbsconf({"export", folder.string()}).output, listed);
#endif
}

}  // namespace
}  // namespace qbbs::test

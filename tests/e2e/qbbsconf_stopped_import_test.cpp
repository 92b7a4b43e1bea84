// An import stopped at any instant: the next run finds the folder holding
// the old board or the new one, whole, and nothing the import left; and the
// folder's lock, which an import holds alone and readers share.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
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
#include "tests/support/sanitizers.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> BoardFiles(BoardFileNames.begin(), BoardFileNames.end());

// The system calls of an import that change the folder, or that the
// journal's order rests on.
const std::vector<std::string> ChangingCalls = {"openat", "write", "fsync",  "fchmod",
                                                "fchown", "link",  "rename", "unlink"};

class StoppedImportTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    PutDemoBoard(Board());
    old_ = Qbbsconf({"export", Board().string()}).output;
    ASSERT_FALSE(old_.empty());
    new_ = old_;
    const std::string from = "\"Local: For sale and wanted\"";
    const std::size_t at = new_.find(from);
    ASSERT_NE(at, std::string::npos);
    new_.replace(at, from.size(), "\"Local: Swap shop\"");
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
    const fs::path trace = NewFolder("trace") / "log";
    std::string kinds;
    for (const std::string& call : ChangingCalls) kinds += (kinds.empty() ? "" : ",") + call;
    const RunResult r =
        Qbbsconf({"import", newFile_.string(), folder.string(), "--force"},
                 {.wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", trace.string(), "-e", "trace=" + kinds}});
    EXPECT_EQ(r.status, 0) << r.errors;
    std::map<std::string, int> counts;
    const std::string log = ReadBytes(trace);
    for (std::size_t at = 0; at < log.size();) {
      const std::size_t end = std::min(log.find('\n', at), log.size());
      const std::string line = log.substr(at, end - at);
      at = end + 1;
      // "PID call(..." with -f, the number padded to five places
      const std::size_t name = line.find_first_not_of(' ', line.find(' ')), paren = line.find('(');
      if (name == std::string::npos || paren == std::string::npos || paren < name) continue;
      ++counts[line.substr(name, paren - name)];
    }
    return counts;
  }

  // An import of the new board into `folder`, killed by strace at the
  // `when`th call of `call`: run as the tests run a program, save that a
  // signal ends it.
  RunResult KilledImport(const std::string& strace, const fs::path& folder, const std::string& call, int when) {
    return RunProgram("qbbsconf",
                      {.workDir = folder.parent_path(),
                       .withTerminal = false,
                       .wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                                   "-e", "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(when)},
                       .arguments = {"import", newFile_.string(), folder.string(), "--force"}});
  }

  std::string old_, new_;
  fs::path newFile_;
};

// Killed at each system call of each kind that changes the folder, at every
// one of them in turn: the next export recovers the folder to the old board
// or the new one, says so in one line when it did anything, and leaves
// nothing of the import behind.
TEST_F(StoppedImportTest, AnImportKilledAtAnyChangeLeavesTheOldBoardOrTheNew) {
#ifdef _WIN32
  GTEST_SKIP() << "the import is killed at its system calls by strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it kills the import at each of its system calls";
  const std::map<std::string, int> counts = CallCounts(strace);
  for (const char* call : {"fsync", "link", "rename", "unlink", "write"}) {
    ASSERT_GT(counts.count(call) ? counts.at(call) : 0, 0) << "the import makes no " << call << " call";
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
      const RunResult after = Qbbsconf({"export", folder.string()});
      EXPECT_EQ(after.status, 0) << after.errors;
      const bool isOld = after.output == old_, isNew = after.output == new_;
      EXPECT_TRUE(isOld || isNew) << "neither board";
      wasOld += isOld;
      wasNew += isNew;
      // One line where the export found what the import left, and said
      // which board it is.
      if (!after.errors.empty()) {
        EXPECT_EQ(std::count(after.errors.begin(), after.errors.end(), '\n'), 1) << after.errors;
        EXPECT_NE(after.errors.find(isNew ? "the board is the new one" : "the board is the old one"), std::string::npos)
            << after.errors;
      }
      EXPECT_EQ(Listing(folder),
                (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT"}))
          << "something of the import left behind";
      // And the next export finds nothing more to do.
      const RunResult again = Qbbsconf({"export", folder.string()});
      EXPECT_EQ(again.errors, "");
      EXPECT_EQ(again.output, after.output);
    }
  }
  RecordProperty("kills", kills);
  EXPECT_GT(wasOld, 0);
  EXPECT_GT(wasNew, 0) << "no kill came after the journal";
#endif
}

// What a stopped import leaves is found by import and find too, not only by
// export: each recovers the folder before it goes on.
TEST_F(StoppedImportTest, ImportAndFindRecoverAFolderAsExportDoes) {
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
      {"find", {"find"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = OldBoard(std::string("recovered-by-") + c.what);
    // Killed at its third rename, the second of the board's files: the
    // journal goes forward.
    const RunResult killed = KilledImport(strace, folder, "rename", 3);
    ASSERT_TRUE(killed.signal != 0 || killed.status != 0) << "the import was not stopped";
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(folder.string());
    if (c.arguments[0] == "import") arguments.push_back("--force");
    const RunResult r = Qbbsconf(arguments);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "qbbsconf: " + folder.string() +
                            ": an import stopped before it ended was finished; the board is the new one\n");
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT"}));
    EXPECT_EQ(Qbbsconf({"export", folder.string()}).output, c.arguments[0] == "import" ? old_ : new_);
  }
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

}  // namespace
}  // namespace qbbs::test

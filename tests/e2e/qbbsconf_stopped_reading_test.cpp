// Readers of a folder where an import stopped: export and find read the
// board that the import's journal says the folder holds, say so once, and
// change nothing, as root and as a user who may only read; what no import
// writes (a link for a temporary, a pipe for a journal) is refused at once.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "board/board_files.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/sanitizers.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// Runs export, find, recover and import on folders that look as a stopped or forged import leaves
// them, and compares the results with the demo board's document. The fixture takes that document
// before a test body runs; the table of cases then builds each broken folder by hand, from a
// journal and files under their temporary or second names. A test records the state of the folder,
// runs the program, and compares output, messages and state afterwards. The table and the tests
// need links, pipes and file modes, so Windows builds leave them out.
class StoppedReadingTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    PutDemoBoard(Board());
    // Taken from an intact folder, this is the text that a broken folder must yield too. An empty
    // one would make a comparison with empty output pass, and a fatal failure in SetUp keeps the
    // test body from running.
    board_ = Qbbsconf({"export", Board().string()}).output;
    ASSERT_FALSE(board_.empty());
  }

  // The demo board's file `name`.
  std::string DemoFile(const std::string& name) { return ReadBytes(Board() / name); }

  // The line a reader gives once for a folder where an import stopped.
  static std::string Notice(const fs::path& folder, bool isNew) {
    // The ending follows the journal's direction: a forward import is finished by recover, one
    // turned back is undone. The folder is named twice, so both places must show the path exactly
    // as it was given on the command line.
    return "qbbsconf: " + folder.string() + ": an import stopped before it ended; the board read is " +
           (isNew ? "the new one; qbbsconf recover " + folder.string() + " finishes it\n"
                  : "the old one; qbbsconf recover " + folder.string() + " undoes it\n");
  }

  // Compared with exports of folders elsewhere, which holds as long as the document does not
  // depend on where the board lies.
  std::string board_;
};

#ifndef _WIN32
// One way an import can have stopped. The two flags are independent: turning back gives the old
// board if there was one, and no board at all if the folder had been empty.
struct ReadCase {
  // Also becomes part of the folder's name, so it must be unique in the table and hold no path
  // separator.
  const char* what;
  // Fills `folder` as a stopped import leaves it, from the demo board's
  // files (`demo`).
  void (*make)(const fs::path& folder, const fs::path& demo);
  bool isNew;  // the notice says the new board
  bool whole;  // the document is the demo board's; otherwise none, "no board file in DIR"
};

// copy_file without options fails if `to` exists, so a case cannot overwrite a file by mistake.
void CopyAs(const fs::path& demo, const char* file, const fs::path& to) { fs::copy_file(demo / file, to); }

// The lambdas capture nothing, which lets them convert to plain function pointers. The traced test
// picks its case by index, so the order of the entries matters.
const ReadCase ReadCases[] = {
    {"an import into an empty folder stopped after its journal",
     [](const fs::path& folder, const fs::path& demo) {
       // No file has its final name yet: a reader that looked for the plain names alone would find
       // no board here.
       for (const std::string_view file : BoardFileNames) {
         CopyAs(demo, file.data(), folder / (std::string(file) + ".qbbsconf-new"));
       }
       // The second line is the direction, then comes a line for each file: "new" where the folder
       // had no such file before the import, "old" where one is being replaced.
       WriteBytes(folder / ".qbbsconf-journal",
                  "qbbsconf journal\nforward\nQUICKCFG.DAT new\nMSGCFG.DAT new\nFILECFG.DAT new\nEVENTCFG.DAT new\n");
     },
     true, true},
    {"an import of a whole board stopped half way, another's files before it",
     [](const fs::path& folder, const fs::path& demo) {
       for (const std::string_view file : BoardFileNames) {
         WriteBytes(folder / file, "old " + std::string(file));
         // A hard link is a second name for the same bytes, so the old contents outlive a rename
         // over the first name.
         fs::create_hard_link(folder / file, folder / (std::string(file) + ".qbbsconf-old"));
       }
       // Two renamed into place, two to go.
       CopyAs(demo, "QUICKCFG.DAT", folder / "QUICKCFG.DAT.new-bytes");
       // Renaming replaces the name and leaves the linked file alone. Writing into QUICKCFG.DAT
       // itself would change QUICKCFG.DAT.qbbsconf-old as well, since both are one file.
       fs::rename(folder / "QUICKCFG.DAT.new-bytes", folder / "QUICKCFG.DAT");
       CopyAs(demo, "MSGCFG.DAT", folder / "MSGCFG.DAT.new-bytes");
       fs::rename(folder / "MSGCFG.DAT.new-bytes", folder / "MSGCFG.DAT");
       // The new board is now split: two files under their final names, two under temporary ones.
       // A reader must gather it from both, or it would mix in the "old ..." bytes.
       CopyAs(demo, "FILECFG.DAT", folder / "FILECFG.DAT.qbbsconf-new");
       CopyAs(demo, "EVENTCFG.DAT", folder / "EVENTCFG.DAT.qbbsconf-new");
       WriteBytes(folder / ".qbbsconf-journal",
                  "qbbsconf journal\nforward\nQUICKCFG.DAT old\nMSGCFG.DAT old\nFILECFG.DAT old\nEVENTCFG.DAT old\n");
     },
     true, true},
    {"an import into an empty folder turned back after its renames",
     [](const fs::path& folder, const fs::path& demo) {
       // All four files are complete, yet the journal says back and "new": before the import they
       // were not there, so the board read is none.
       for (const std::string_view file : BoardFileNames) CopyAs(demo, file.data(), folder / file);
       WriteBytes(folder / ".qbbsconf-journal",
                  "qbbsconf journal\nback\nQUICKCFG.DAT new\nMSGCFG.DAT new\nFILECFG.DAT new\nEVENTCFG.DAT new\n");
     },
     false, false},
    {"an import turned back with the old files still under their second names",
     [](const fs::path& folder, const fs::path& demo) {
       // Here the demo board is the old one, kept under the second names, while the plain names
       // hold filler. Reading the plain names would give the wrong board.
       for (const std::string_view file : BoardFileNames) {
         CopyAs(demo, file.data(), folder / (std::string(file) + ".qbbsconf-old"));
         WriteBytes(folder / file, "new " + std::string(file));
       }
       WriteBytes(folder / ".qbbsconf-journal",
                  "qbbsconf journal\nback\nQUICKCFG.DAT old\nMSGCFG.DAT old\nFILECFG.DAT old\nEVENTCFG.DAT old\n");
     },
     false, true},
};

TEST_F(StoppedReadingTest, ReadersReadTheBoardTheJournalSaysAndChangeNothing) {
  struct Reader {
    const char* what;
    bool unprivileged;
  };
  std::vector<Reader> readers = {{"root", false}};
  // Running the program as another user takes root's rights, so without them the second reader is
  // left out.
  if (RunningAsRoot()) readers.push_back({"a user who may only read", true});
  for (const ReadCase& c : ReadCases) {
    for (const Reader& reader : readers) {
      SCOPED_TRACE(std::string(c.what) + ", read by " + reader.what);
      const fs::path folder = NewFolder(std::string(c.what) + " " + reader.what);
      c.make(folder, Board());
      if (reader.unprivileged) {
        OpenFoldersToEveryone();
        OpenToEveryone(folder);
        for (const auto& entry : fs::directory_iterator(folder)) {
          // Mode 0644 for the files and 0755 for the folder let another user list and read but not
          // create, rename or write.
          fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::others_read);
        }
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
      }
      // Recorded after the modes are set, so that the test's own changes are not taken for the
      // reader's.
      const FolderState before = TakeFolderState(folder);
      const std::vector<std::string> listed = Listing(folder);

      const RunResult exported = Qbbsconf({"export", folder.string()}, {.unprivileged = reader.unprivileged});
      EXPECT_EQ(exported.status, c.whole ? 0 : 1) << exported.errors;
      EXPECT_EQ(exported.output, c.whole ? board_ : "");
      // The notice comes first, then the complaint about the missing board: the order on standard
      // error is part of the check.
      EXPECT_EQ(exported.errors,
                Notice(folder, c.isNew) + (c.whole ? "" : "qbbsconf: no board file in " + folder.string() + "\n"));

      const RunResult found = Qbbsconf({"find", folder.string()}, {.unprivileged = reader.unprivileged});
      // Unlike export, find succeeds even where the journal leaves no board; it just writes
      // nothing.
      EXPECT_EQ(found.status, 0) << found.errors;
      EXPECT_EQ(found.errors, Notice(folder, c.isNew));
      // The prefix matches both MSGCFG.DAT.qbbsconf-new and MSGCFG.DAT.qbbsconf-old.
      EXPECT_EQ(found.output.find("MSGCFG.DAT.qbbsconf"), std::string::npos) << "an import's own file was named";
      EXPECT_EQ(found.output.empty(), !c.whole) << found.output.substr(0, 300);

      EXPECT_EQ(Listing(folder), listed) << "a reader changed the folder";
      EXPECT_EQ(TakeFolderState(folder), before) << "a reader changed a file";
    }
  }
}

// A reader takes the folder's lock shared only, and makes no call that
// changes anything, also where an import stopped.
TEST_F(StoppedReadingTest, AReaderTakesNoExclusiveLockAndChangesNothing) {
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it shows the reader's system calls";
  const fs::path folder = NewFolder("traced");
  // The half-way case makes a reader open plain and temporary names alike, and it holds a whole
  // board, so both commands must end with status 0.
  ReadCases[1].make(folder, Board());
  for (const char* reader : {"export", "find"}) {
    SCOPED_TRACE(reader);
    const fs::path log = NewFolder("trace") / (std::string(reader) + ".log");
    // LeakSanitizer cannot work under ptrace, so -E passes the setting that turns it off to the
    // traced program. With -f child processes are followed, and -o keeps the trace out of the
    // program's standard error.
    const RunResult r = Qbbsconf(
        {reader, folder.string()},
        {.wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", log.string(), "-e",
                     "trace=flock,openat,rename,renameat,renameat2,link,linkat,unlink,unlinkat,fchmod,fchown,truncate,"
                     "ftruncate,mkdir,mkdirat,symlink,symlinkat"}});
    EXPECT_EQ(r.status, 0) << r.errors;
    const std::string calls = ReadBytes(log);
    EXPECT_NE(calls.find("LOCK_SH"), std::string::npos) << "no shared lock taken\n" << calls;
    // Searched as plain text, so "rename" also covers renameat and "truncate(" covers ftruncate.
    // Paths appear in the log too: a folder named with one of these words would fail the test.
    for (const char* changing : {"LOCK_EX", "O_CREAT", "O_WRONLY", "O_RDWR", "O_TRUNC", "rename", "link(", "linkat(",
                                 "unlink", "fchmod(", "fchown(", "truncate(", "mkdir", "symlink"}) {
      EXPECT_EQ(calls.find(changing), std::string::npos) << changing << "\n" << calls;
    }
  }
}

// A journal or a temporary that no import writes: refused in one line, at
// once, by every reader and by recover, and a file outside the folder that
// a forged temporary leads to is read by none of them.
TEST_F(StoppedReadingTest, WhatNoImportWritesIsRefusedAtOnce) {
  const fs::path outside = NewFolder("outside") / "secret";
  WriteBytes(outside, "the bytes of another user's file");
  struct RefusedCase {
    const char* what;
    void (*make)(const fs::path& folder, const fs::path& outside);
    // Joined to the folder with the path operator, which merely puts a separator before the text.
    std::string problem;  // after "FOLDER/"
  };
  const std::vector<RefusedCase> cases = {
      {"a journal that is a named pipe",
       [](const fs::path& folder, const fs::path&) { mkfifo((folder / ".qbbsconf-journal").c_str(), 0600); },
       ".qbbsconf-journal: a named pipe, not a regular file; the folder is left as it is"},
      {"a temporary that is a link to a file elsewhere",
       [](const fs::path& folder, const fs::path& outside) {
         fs::create_symlink(outside, folder / "QUICKCFG.DAT.qbbsconf-new");
         WriteBytes(folder / ".qbbsconf-journal", "qbbsconf journal\nforward\nQUICKCFG.DAT old\n");
       },
       "QUICKCFG.DAT.qbbsconf-new: a symbolic link, not a file an import wrote; the folder is left as it is"},
  };
  const fs::path document = DocumentFile(board_);
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = NewFolder(std::string("refused ") + c.what);
    // A whole board lies beside the forgery, so a refusal cannot come from missing files.
    PutDemoBoard(folder);
    c.make(folder, outside);
    const FolderState before = TakeFolderState(folder);
    const std::string line = "qbbsconf: " + (folder / c.problem).string() + "\n";
    // The second path of find shows that it carries on after a refusal; --force rules out the
    // existing files as import's reason to stop.
    const std::vector<std::vector<std::string>> runs = {{"export", folder.string()},
                                                        {"find", folder.string(), Board().string()},
                                                        {"recover", folder.string()},
                                                        {"import", document.string(), folder.string(), "--force"}};
    for (const std::vector<std::string>& run : runs) {
      SCOPED_TRACE(run[0]);
      const auto start = std::chrono::steady_clock::now();
      const RunResult r = Qbbsconf(run);
      // Opening a pipe for reading normally blocks until a writer comes, so a program that simply
      // opened the journal would hang here.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "it waited";
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.errors, line);
      EXPECT_EQ(r.output.find("another user's file"), std::string::npos);
      // find goes on to the next path.
      if (run[0] == "find") {
        EXPECT_NE(r.output.find("\"path\": \"" + Board().string() + "\""), std::string::npos);
      }
      if (run[0] == "export") {
        EXPECT_EQ(r.output, "");
      }
    }
    // Compared once after the four runs, recover and the forced import included.
    EXPECT_EQ(TakeFolderState(folder), before);
  }
}

#endif

}  // namespace
}  // namespace qbbs::test

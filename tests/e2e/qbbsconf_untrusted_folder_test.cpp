// A board folder that another user may change while root reads or writes
// it: names swapped for links between a check and its use, the folder
// itself swapped for a link to another board, journals, temporaries and
// second names forged or made into pipes, readers that meet an import
// part way, and readers that may not write. Nothing outside the folder is
// read or changed, no file gets more access than the one it replaces, and
// a reader reads one whole board and changes nothing.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "board/board_files.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/e2e/qbbsconf_held_run.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

const std::vector<std::string> BoardFiles(BoardFileNames.begin(), BoardFileNames.end());

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Puts a symbolic link to `target` in the place of `name` in one rename, as
// another user would.
void SwapForLink(const fs::path& name, const fs::path& target) {
  const fs::path link = name.string() + ".swap";
  fs::create_symlink(target, link);
  fs::rename(link, name);
}

// The bytes of `text` as the document writes bytes it cannot decode.
std::string AsHex(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : text) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// A journal of `way` that lists `files`, each "NAME old" or "NAME new".
std::string JournalText(const std::string& way, const std::vector<std::string>& files) {
  std::string text = "qbbsconf journal\n" + way + "\n";
  for (const std::string& file : files) text += file + "\n";
  return text;
}

class UntrustedFolderTest : public BoardPairFixture {
 protected:
  void TearDown() override {
    if (umaskBefore_) umask(*umaskBefore_);
  }

  // The arguments of `command` on `folder`: an import takes the new board.
  std::vector<std::string> CommandOn(const std::string& command, const fs::path& folder) {
    if (command == "import") return {"import", newFile_.string(), folder.string(), "--force"};
    return {command, folder.string()};
  }

  // For runs as another user: that user may search the tests' folders and
  // read what they hold, and write nowhere.
  void ReadableByOthers() {
    umaskBefore_ = umask(022);
    fs::permissions(Work().parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
  }

  std::string strace_ = FindTool("strace");

 private:
  std::optional<mode_t> umaskBefore_;
};

// Root imports into a folder another user owns. Held at each call with
// which it looks at a file, one at a time, the user puts a link to a
// set-user-ID program (root's, where root runs the tests) in the place of
// QUICKCFG.DAT: no file in the folder becomes set-user-ID. The import
// refuses the link it finds, or the file that changed between its check
// and its rename, or writes the file it checked, with that file's access.
TEST_F(UntrustedFolderTest, ABoardFileSwappedForALinkToASetUserIdProgramMakesNoSetUserIdFile) {
  if (strace_.empty()) GTEST_SKIP() << "strace is not installed: it holds the import where it looks at a file";
  const fs::path outside = NewFolder("outside");
  const fs::path program = outside / "program";
  WriteBytes(program, "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod(program.c_str(), 04755), 0);
  const Entries outsideBefore = EntriesOf(outside);
  const fs::path newBoard = NewFolder("new board");
  ASSERT_EQ(Qbbsconf({"import", newFile_.string(), newBoard.string()}).status, 0);
  const std::string looks = "stat,lstat,newfstatat,statx,fstat";
  const fs::path log = NewFolder("calls") / "log";
  const RunResult counted =
      Qbbsconf({"import", newFile_.string(), OldBoard("counted").string(), "--force"},
               {.wrapper = {strace_, "-E", NoLeakCheck(), "-f", "-qq", "-o", log.string(), "-e", "trace=" + looks}});
  ASSERT_EQ(counted.status, 0) << counted.errors;
  const std::map<std::string, int> counts = CallsIn(ReadBytes(log));
  ASSERT_FALSE(counts.empty()) << "the import looks at no file";
  int holds = 0, written = 0, changed = 0, linkRefused = 0;
  for (const auto& [call, count] : counts) {
    for (int when = 1; when <= count; ++when) {
      const std::string at = call + "-" + std::to_string(when);
      SCOPED_TRACE(at);
      const fs::path folder = OldBoard("board-" + at);
      if (RunningAsRoot()) {
        for (const auto& entry : fs::directory_iterator(folder))
          ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
      }
      const fs::path quick = folder / "QUICKCFG.DAT";
      const unsigned checkedMode = ModeOf(quick);
      const Hold hold{
          {"-e", "trace=" + call, "-e", "inject=" + call + ":delay_enter=100000:when=" + std::to_string(when)},
          {call + "("},
          static_cast<std::size_t>(when)};
      const RunResult r = HeldRun(strace_, hold, NewFolder("trace-" + at) / "log",
                                  {.workDir = folder.parent_path(), .arguments = CommandOn("import", folder)},
                                  [&] { SwapForLink(quick, program); });
      ++holds;
      EXPECT_EQ(SetUserIdFiles(folder), std::vector<std::string>{});
      EXPECT_EQ(EntriesOf(outside), outsideBefore) << "the program the link leads to changed";
      const std::string changedLine =
          "qbbsconf: " + quick.string() + ": changed while the import ran; nothing was written\n";
      const std::string linkLine =
          "qbbsconf: " + quick.string() + ": a symbolic link to " + fs::canonical(program).string() +
          ", in another folder; an import replaces files of " + folder.string() + " alone; nothing was written\n";
      if (r.status == 0) {
        ++written;
        EXPECT_EQ(r.errors, "");
        // Unless the link came after the import was done, QUICKCFG.DAT is
        // the file written, with the access of the one checked.
        if (!fs::is_symlink(quick)) {
          EXPECT_EQ(ModeOf(quick), checkedMode);
          EXPECT_EQ(ReadBytes(quick), ReadBytes(newBoard / "QUICKCFG.DAT"));
        }
        continue;
      }
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(r.errors == changedLine || r.errors == linkLine) << r.errors;
      changed += r.errors == changedLine;
      linkRefused += r.errors == linkLine;
      EXPECT_TRUE(fs::is_symlink(quick)) << "the link is left where it was put";
      for (const char* file : {"MSGCFG.DAT", "FILECFG.DAT", "EVENTCFG.DAT"}) {
        EXPECT_EQ(ReadBytes(folder / file), ReadBytes(Board() / file)) << file << " is the old one";
      }
      EXPECT_EQ(Listing(folder),
                (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT"}))
          << "nothing of the import is left";
    }
  }
  RecordProperty("holds", holds);
  RecordProperty("written", written);
  RecordProperty("refusedAsChanged", changed);
  RecordProperty("refusedAsLink", linkRefused);
}

// Another user renames the folder away and puts a link to another board's
// folder in its place once a run holds the folder: the run goes on in the
// folder it opened, and the other board stays as it is. The folder holds
// an import into an empty folder undone part way, whose undoing removes
// every board file: by the folder's name, that would be the other board's.
TEST_F(UntrustedFolderTest, AFolderSwappedForALinkOnceARunHoldsItLeavesTheOtherBoardAsItIs) {
  if (strace_.empty()) GTEST_SKIP() << "strace is not installed: it holds the run once it holds the folder";
  struct HoldCase {
    const char* what;
    Hold (*hold)(const fs::path& folder);
  };
  const HoldCase holds[] = {
      {"once it holds the folder's lock",
       [](const fs::path&) {
         return Hold{{"-e", "trace=flock", "-e", "inject=flock:delay_exit=300000:when=1"}, {"(DELAYED)"}, 1};
       }},
      {"once it has opened the journal",
       [](const fs::path& folder) {
         return Hold{{"-P", (folder / ".qbbsconf-journal").string(), "-P", ".qbbsconf-journal", "-e",
                      "trace=open,openat", "-e", "inject=open,openat:delay_exit=300000:when=1"},
                     {"(DELAYED)"},
                     1};
       }},
  };
  for (const HoldCase& hold : holds) {
    for (const std::string command : {"export", "find", "import"}) {
      SCOPED_TRACE(std::string(hold.what) + ", " + command);
      const std::string name = command + " " + hold.what;
      const fs::path other = OldBoard("other " + name);
      const fs::path folder = NewFolder("swapped " + name) / "board";
      fs::create_directory(folder);
      ASSERT_EQ(Qbbsconf({"import", newFile_.string(), folder.string()}).status, 0);
      WriteBytes(folder / ".qbbsconf-journal",
                 JournalText("back", {"QUICKCFG.DAT new", "MSGCFG.DAT new", "FILECFG.DAT new", "EVENTCFG.DAT new"}));
      const Entries otherBefore = EntriesOf(other), folderBefore = EntriesOf(folder);
      const fs::path moved = folder.string() + ".moved";
      const RunResult r = HeldRun(strace_, hold.hold(folder), NewFolder("trace " + name) / "log",
                                  {.workDir = Work(), .arguments = CommandOn(command, folder)}, [&] {
                                    fs::rename(folder, moved);
                                    fs::create_directory_symlink(other, folder);
                                  });
      EXPECT_EQ(EntriesOf(other), otherBefore) << "the other board changed: " << r.errors;
      EXPECT_EQ(r.output.find("For sale and wanted"), std::string::npos) << "the other board was read";
      if (command == "import") {
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(Qbbsconf({"export", moved.string()}).output, new_) << "the import went into the folder it opened";
      } else {
        // Renamed away, the folder has a new change time of its own.
        Entries after = EntriesOf(moved);
        after["."].changedNs = folderBefore.at(".").changedNs;
        EXPECT_EQ(after, folderBefore) << "a reader changed the folder";
      }
    }
  }
}

// A forged journal whose second name or temporary, the file a reader
// would read and recovery would rename into place, is no file an import
// wrote: a link to a file outside the folder that only its owner may
// read, or a named pipe, which a reader would wait on for ever holding the
// folder's lock. Every run refuses it at once and leaves the folder as it
// is, find goes on to the next folder, and the outside file's bytes
// appear nowhere.
TEST_F(UntrustedFolderTest, ASecondNameOrTemporaryThatNoImportWroteIsRefusedAtOnce) {
  const std::string timeout = FindTool("timeout");
  if (timeout.empty()) GTEST_SKIP() << "timeout is not installed: it ends a run that waits on a pipe";
  const fs::path outside = NewFolder("outside");
  const std::string secret = "ROOT-ONLY SECRET BYTES";
  WriteBytes(outside / "secret", secret);
  ASSERT_EQ(chmod((outside / "secret").c_str(), 0600), 0);
  struct ForgedCase {
    const char* what;
    const char* way;
    const char* name;
    bool pipe;            // a named pipe; otherwise a link to the outside file
    const char* problem;  // after the name's path
  };
  const ForgedCase cases[] = {
      {"the second name of a journal going back, a link", "back", "QUICKCFG.DAT.qbbsconf-old", false,
       ": a symbolic link, not a file an import wrote; the folder is left as it is"},
      {"the temporary of a journal going forward, a named pipe", "forward", "QUICKCFG.DAT.qbbsconf-new", true,
       ": a named pipe, not a file an import wrote; the folder is left as it is"},
      {"the second name of a journal going back, a named pipe", "back", "QUICKCFG.DAT.qbbsconf-old", true,
       ": a named pipe, not a file an import wrote; the folder is left as it is"},
  };
  const fs::path next = OldBoard("the next folder");
  const RunResult nextFound = Qbbsconf({"find", next.string()});
  ASSERT_EQ(nextFound.status, 0) << nextFound.errors;
  for (const ForgedCase& c : cases) {
    for (const std::string command : {"export", "find", "recover", "import"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + command);
      const fs::path folder = OldBoard(std::string("forged ") + c.what + " " + command);
      WriteBytes(folder / ".qbbsconf-journal", JournalText(c.way, {"QUICKCFG.DAT old"}));
      if (c.pipe) {
        ASSERT_EQ(mkfifo((folder / c.name).c_str(), 0600), 0);
      } else {
        fs::create_symlink(outside / "secret", folder / c.name);
      }
      std::vector<std::string> arguments = CommandOn(command, folder);
      if (command == "find") arguments.push_back(next.string());
      const Entries before = EntriesOf(folder), outsideBefore = EntriesOf(outside);
      const auto start = std::chrono::steady_clock::now();
      const RunResult r = Qbbsconf(arguments, {.wrapper = {timeout, "10"}});
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "it waited";
      EXPECT_EQ(r.status, 1) << "124: it waited";
      EXPECT_EQ(r.errors, "qbbsconf: " + (folder / c.name).string() + c.problem + "\n");
      EXPECT_EQ(r.output, command == "find" ? nextFound.output : "");
      EXPECT_EQ(EntriesOf(folder), before);
      EXPECT_EQ(EntriesOf(outside), outsideBefore);
      EXPECT_EQ(r.output.find(secret), std::string::npos);
      EXPECT_EQ(r.output.find(AsHex(secret.substr(0, 8))), std::string::npos);
    }
  }
}

// A reader that comes while an import holds the folder, one that adds a
// file to the board, waits for it and reads one whole board: export gives
// the old document or the new, never a mix of the two, and find is not
// misled by the import's own temporaries into a problem.
TEST_F(UntrustedFolderTest, AReaderDuringAnImportWaitsForItAndReadsOneWholeBoard) {
  if (strace_.empty()) GTEST_SKIP() << "strace is not installed: it holds the import inside the folder's lock";
  const fs::path withoutEvents = NewFolder("without events");
  for (const char* file : {"QUICKCFG.DAT", "MSGCFG.DAT", "FILECFG.DAT"}) {
    WriteBytes(withoutEvents / file, ReadBytes(Board() / file));
  }
  const std::string oldThree = Qbbsconf({"export", withoutEvents.string()}).output;
  ASSERT_NE(oldThree, "");
  const fs::path oldThreeFile = DocumentFile(oldThree, "old-three.json");
  for (const std::string reader : {"export", "find"}) {
    SCOPED_TRACE(reader);
    const fs::path folder = NewFolder("read during an import by " + reader);
    ASSERT_EQ(Qbbsconf({"import", oldThreeFile.string(), folder.string()}).status, 0);
    // Held where the temporaries are written and the journal is about to
    // go into place.
    const Hold hold{{"-e", std::string("trace=") + RenameCalls, "-e",
                     std::string("inject=") + RenameCalls + ":delay_enter=1500000:when=1"},
                    {"rename(", "renameat(", "renameat2("},
                    1};
    RunResult read;
    const RunResult imported = HeldRun(strace_, hold, NewFolder("trace " + reader) / "log",
                                       {.workDir = Work(), .arguments = CommandOn("import", folder)}, [&] {
                                         EXPECT_TRUE(fs::exists(folder / "EVENTCFG.DAT.qbbsconf-new"))
                                             << "held before its temporaries";
                                         read = Qbbsconf({reader, folder.string()});
                                       });
    EXPECT_EQ(imported.status, 0) << imported.errors;
    EXPECT_EQ(read.status, 0) << read.errors;
    EXPECT_EQ(read.errors, "");
    if (reader == "export") {
      EXPECT_TRUE(read.output == oldThree || read.output == new_) << "a board that is neither the old nor the new";
    } else {
      EXPECT_EQ(read.output, Qbbsconf({"find", folder.string()}).output) << "not the board the folder holds";
    }
  }
}

// An import into an empty folder stopped once its journal was in place
// and before any file had its name: every file of the new board is still
// a temporary. Readers read the new board from them and say so, changing
// nothing; recover finishes it.
TEST_F(UntrustedFolderTest, AnImportStoppedInAnEmptyFolderIsReadAsTheNewBoard) {
  if (strace_.empty()) GTEST_SKIP() << "strace is not installed: it kills the import at one of its renames";
  const fs::path folder = NewFolder("empty");
  KillImportAtRename(strace_, folder, 2);
  ASSERT_TRUE(fs::exists(folder / ".qbbsconf-journal"));
  const Entries before = EntriesOf(folder);
  const RunResult exported = Qbbsconf({"export", folder.string()});
  EXPECT_EQ(exported.status, 0) << exported.errors;
  EXPECT_EQ(exported.errors, ReaderLine(folder, Stopped::Forward));
  EXPECT_EQ(exported.output, new_);
  const RunResult found = Qbbsconf({"find", folder.string()});
  EXPECT_EQ(found.status, 0) << found.errors;
  EXPECT_EQ(found.errors, ReaderLine(folder, Stopped::Forward));
  EXPECT_EQ(EntriesOf(folder), before) << "a reader changed the folder";

  const RunResult recovered = Qbbsconf({"recover", folder.string()});
  EXPECT_EQ(recovered.status, 0) << recovered.errors;
  EXPECT_EQ(recovered.errors, RecoverLine(folder, Stopped::Forward));
  EXPECT_EQ(Qbbsconf({"export", folder.string()}).output, new_);
  EXPECT_EQ(found.output, Qbbsconf({"find", folder.string()}).output) << "find read another board than the new one";
}

// The journal may be written by its owner alone and read by all, whatever
// the umask; a temporary has the access of the file it replaces, or a new
// file's.
TEST_F(UntrustedFolderTest, TheJournalAndTheTemporariesHaveTheirAccessUnderEveryUmask) {
  if (strace_.empty()) GTEST_SKIP() << "strace is not installed: it holds the import after its journal is in place";
  for (const unsigned mask : {0000u, 0022u, 0077u}) {
    const std::string shown =
        "umask 0" + std::to_string(mask >> 6 & 7) + std::to_string(mask >> 3 & 7) + std::to_string(mask & 7);
    SCOPED_TRACE(shown);
    const fs::path folder = OldBoard(shown);
    ASSERT_EQ(chmod((folder / "QUICKCFG.DAT").c_str(), 0640), 0);
    const unsigned messagesMode = ModeOf(folder / "MSGCFG.DAT");
    fs::remove(folder / "EVENTCFG.DAT");
    // Held at the first file's rename, the journal's done.
    const Hold hold{{"-e", std::string("trace=") + RenameCalls, "-e",
                     std::string("inject=") + RenameCalls + ":delay_enter=500000:when=2"},
                    {"rename(", "renameat(", "renameat2("},
                    2};
    const RunResult r = HeldRun(strace_, hold, NewFolder("trace " + shown) / "log",
                                {.workDir = Work(),
                                 .wrapper = {"/bin/sh", "-c", shown + "; exec \"$0\" \"$@\""},
                                 .arguments = CommandOn("import", folder)},
                                [&] {
                                  EXPECT_EQ(ModeOf(folder / ".qbbsconf-journal"), 0644u) << "the journal";
                                  EXPECT_EQ(ModeOf(folder / "QUICKCFG.DAT.qbbsconf-new"), 0640u);
                                  EXPECT_EQ(ModeOf(folder / "MSGCFG.DAT.qbbsconf-new"), messagesMode);
                                  EXPECT_EQ(ModeOf(folder / "EVENTCFG.DAT.qbbsconf-new"), 0666u & ~mask)
                                      << "a new file";
                                });
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(ModeOf(folder / "QUICKCFG.DAT"), 0640u);
    EXPECT_EQ(ModeOf(folder / "EVENTCFG.DAT"), 0666u & ~mask);
  }
}

// A reader who may not write into the folder reads a stopped import's
// folder as root does: the board the journal says, whole, with the same
// line, and changes nothing.
TEST_F(UntrustedFolderTest, AReaderWhoMayNotWriteReadsAStoppedImportAsRootDoes) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can run a reader as another user";
  if (strace_.empty()) GTEST_SKIP() << "strace is not installed: it kills the import at one of its renames";
  ReadableByOthers();
  struct StateCase {
    const char* what;
    int killedAtRename;
    bool turnedBack;  // the journal then says back
    Stopped stopped;
  };
  const StateCase cases[] = {
      {"before its journal was in place, the board whole", 1, false, Stopped::BeforeChanges},
      {"after its first file's rename", 3, false, Stopped::Forward},
      {"going back after its first file's rename", 3, true, Stopped::Back},
  };
  for (const StateCase& c : cases) {
    const fs::path folder = OldBoard(std::string("stopped ") + c.what);
    KillImportAtRename(strace_, folder, c.killedAtRename);
    if (c.turnedBack) {
      std::string journal = ReadBytes(folder / ".qbbsconf-journal");
      const std::size_t way = journal.find("\nforward\n");
      ASSERT_NE(way, std::string::npos) << journal;
      WriteBytes(folder / ".qbbsconf-journal", journal.replace(way, 9, "\nback\n"));
    }
    const std::string expected = c.stopped == Stopped::Forward ? new_ : old_;
    const Entries before = EntriesOf(folder);
    for (const std::string reader : {"export", "find"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + reader);
      // The other user first: a reader that changed the folder would leave
      // the one after it nothing to read.
      const RunResult asOther = Qbbsconf({reader, folder.string()}, {.unprivileged = true});
      const RunResult asRoot = Qbbsconf({reader, folder.string()});
      EXPECT_EQ(asRoot.status, 0) << asRoot.errors;
      EXPECT_EQ(asRoot.errors, ReaderLine(folder, c.stopped));
      if (reader == "export") {
        EXPECT_EQ(asRoot.output, expected);
      }
      EXPECT_EQ(asOther.status, 0) << asOther.errors;
      EXPECT_EQ(asOther.errors, asRoot.errors);
      EXPECT_EQ(asOther.output, asRoot.output);
      EXPECT_EQ(EntriesOf(folder), before);
    }
  }
}

#else

TEST(UntrustedFolderTest, NeedsPosix) {
  GTEST_SKIP() << "links, named pipes, owners, umasks and held system calls are POSIX's";
}

#endif

}  // namespace
}  // namespace qbbs::test

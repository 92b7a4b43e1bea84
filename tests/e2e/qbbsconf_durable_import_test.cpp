// What makes an import's replacement last and keeps it to itself, watched
// in the system calls it makes: the order of syncs and renames that a
// power loss at any instant cannot undo, the exclusive lock that keeps two
// imports apart, the owner, group and every mode bit a replaced file keeps,
// the mode its temporary is made with, and the second name that a message
// says an old file is kept under.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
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

#ifndef _WIN32
// One system call of a trace: its name and the names of the files it
// touches, the last part of each path (every file is in the one folder),
// or for a call on a descriptor the whole path strace -y shows.
struct TracedCall {
  std::string call;
  std::vector<std::string> names;
};

std::string LastPart(const std::string& path) { return fs::path(path).filename().string(); }

// The calls of a strace -f -y log, in their order.
std::vector<TracedCall> TracedCalls(const std::string& log) {
  std::vector<TracedCall> calls;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = std::min(log.find('\n', at), log.size());
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    // "PID  call(...": the process's number, padded.
    const std::size_t name = line.find_first_not_of(' ', line.find(' ')), paren = line.find('(');
    if (name == std::string::npos || paren == std::string::npos || paren < name) continue;
    TracedCall call{line.substr(name, paren - name), {}};
    if (call.call == "fsync" || call.call == "fdatasync") {
      const std::size_t open = line.find('<', paren), close = line.find('>', open);
      if (open == std::string::npos || close == std::string::npos) continue;
      call.names.push_back(line.substr(open + 1, close - open - 1));
    } else {
      for (std::size_t quote = line.find('"', paren); quote != std::string::npos;) {
        const std::size_t closing = line.find('"', quote + 1);
        if (closing == std::string::npos) break;
        call.names.push_back(LastPart(line.substr(quote + 1, closing - quote - 1)));
        quote = line.find('"', closing + 1);
      }
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

constexpr std::size_t None = std::string::npos;

// The first (or with `last` the last) of `calls` that `matches`; None when
// there is none.
std::size_t Find(const std::vector<TracedCall>& calls, const std::function<bool(const TracedCall&)>& matches,
                 bool last = false) {
  std::size_t found = None;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (!matches(calls[i])) continue;
    found = i;
    if (!last) break;
  }
  return found;
}

bool IsRename(const TracedCall& call) { return call.call.starts_with("rename"); }
bool IsLink(const TracedCall& call) { return call.call == "link" || call.call == "linkat"; }
bool IsUnlink(const TracedCall& call) { return call.call == "unlink" || call.call == "unlinkat"; }
bool IsSync(const TracedCall& call) { return call.call == "fsync" || call.call == "fdatasync"; }

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}
#endif

class DurableImportTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    PutDemoBoard(Board());
    demo_ = Qbbsconf({"export", Board().string()}).output;
    ASSERT_FALSE(demo_.empty());
    other_ = demo_;
    const std::string from = "\"Local: For sale and wanted\"";
    const std::size_t at = other_.find(from);
    ASSERT_NE(at, std::string::npos);
    other_.replace(at, from.size(), "\"Local: Swap shop\"");
    demoFile_ = DocumentFile(demo_, "demo.json");
    otherFile_ = DocumentFile(other_, "other.json");
  }

  // A folder whose four files hold bytes of their own.
  fs::path OldBoard(const std::string& name) {
    const fs::path folder = NewFolder(name);
    for (const std::string& file : BoardFiles) WriteBytes(folder / file, "old " + file);
    return folder;
  }

  // An import of the document file `document` into `folder` with --force,
  // under `wrapper`; safe to run from several threads at once.
  RunResult Import(const fs::path& document, const fs::path& folder, std::vector<std::string> wrapper = {}) {
    return RunProgram("qbbsconf", {.workDir = Work(),
                                   .withTerminal = false,
                                   .wrapper = std::move(wrapper),
                                   .arguments = {"import", document.string(), folder.string(), "--force"}});
  }

  std::vector<std::string> Traced(const std::string& strace, const fs::path& log, const std::string& calls) {
    return {strace, "-E", NoLeakCheck(), "-f", "-y", "-qq", "-o", log.string(), "-e", "trace=" + calls};
  }

  std::string demo_, other_;
  fs::path demoFile_, otherFile_;
};

// A replacement outlasts a power loss at any instant only when each step
// is on the disk before the next one counts on it: every temporary synced
// before it is renamed over its target; the second names, then the
// journal, synced before the journal goes into place; the journal synced
// into place before the first target is renamed; the folder synced after
// the last rename before any old file's second name goes.
TEST_F(DurableImportTest, EachStepReachesTheDiskBeforeTheNextCountsOnIt) {
#ifdef _WIN32
  GTEST_SKIP() << "the system calls are watched with strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it shows the order of the import's system calls";
  const fs::path folder = OldBoard("target");
  const fs::path log = NewFolder("trace") / "log";
  const RunResult r = Import(
      demoFile_, folder, Traced(strace, log, "fsync,fdatasync,rename,renameat,renameat2,link,linkat,unlink,unlinkat"));
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::vector<TracedCall> calls = TracedCalls(ReadBytes(log));
  const std::string shownFolder = fs::canonical(folder).string();
  const auto synced = [&](const std::string& name) {
    return [&, name](const TracedCall& c) {
      return IsSync(c) && c.names.size() == 1 &&
             c.names[0] == (name.empty() ? shownFolder : (fs::path(shownFolder) / name).string());
    };
  };
  const auto renamed = [](const std::string& from, const std::string& to) {
    return [from, to](const TracedCall& c) { return IsRename(c) && c.names == std::vector<std::string>{from, to}; };
  };
  const auto anyTargetRenamed = [](const TracedCall& c) {
    return IsRename(c) && c.names.size() == 2 && c.names[0].ends_with(".qbbsconf-new");
  };
  const auto secondNameMade = [](const TracedCall& c) {
    return IsLink(c) && c.names.size() == 2 && c.names[1].ends_with(".qbbsconf-old");
  };
  const auto secondNameRemoved = [](const TracedCall& c) {
    return IsUnlink(c) && c.names.size() == 1 && c.names[0].ends_with(".qbbsconf-old");
  };
  const std::size_t journalInPlace = Find(calls, renamed(".qbbsconf-journal-new", ".qbbsconf-journal"));
  const std::size_t firstTarget = Find(calls, anyTargetRenamed);
  const std::size_t lastTarget = Find(calls, anyTargetRenamed, true);
  ASSERT_NE(journalInPlace, None) << "no journal was renamed into place";
  ASSERT_NE(firstTarget, None) << "no temporary was renamed";
  ASSERT_NE(Find(calls, secondNameMade), None) << "no old file got its second name";
  ASSERT_NE(Find(calls, secondNameRemoved), None) << "no second name was removed";

  // Each: a call of `what` lies after `from` and before `to`.
  struct OrderCase {
    std::string what;
    std::function<bool(const TracedCall&)> matches;
    std::size_t from;  // None: from the start
    std::size_t to;
  };
  std::vector<OrderCase> orders;
  for (const std::string& file : BoardFiles) {
    const std::string temporary = file + ".qbbsconf-new";
    orders.push_back({"the sync of " + temporary, synced(temporary), None, Find(calls, renamed(temporary, file))});
  }
  orders.push_back({"the sync of the journal", synced(".qbbsconf-journal-new"), None, journalInPlace});
  orders.push_back({"a sync of the folder after the last second name is made", synced(""),
                    Find(calls, secondNameMade, true), journalInPlace});
  orders.push_back({"a sync of the folder after the journal is in place", synced(""), journalInPlace, firstTarget});
  orders.push_back({"a sync of the folder after the last target is renamed", synced(""), lastTarget,
                    Find(calls, secondNameRemoved)});
  for (const OrderCase& order : orders) {
    SCOPED_TRACE(order.what);
    ASSERT_NE(order.to, None) << "the call it must come before is missing";
    bool found = false;
    for (std::size_t i = order.from == None ? 0 : order.from + 1; i < order.to; ++i)
      found = found || order.matches(calls[i]);
    EXPECT_TRUE(found) << "not made in its place";
  }
  EXPECT_LT(journalInPlace, firstTarget) << "the journal goes into place before the first target is renamed";
#endif
}

// Finishing a stopped import reaches the disk in the same order: whether
// `recover` finishes it or the next import does before it goes on, the
// folder is synced after the last temporary is renamed over its target and
// before the first old file's second name goes.
TEST_F(DurableImportTest, ARecoveryReachesTheDiskBeforeItRemovesTheOldFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "the system calls are watched with strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it stops the import and shows the recovery's calls";
  struct RecoveryCase {
    const char* what;
    std::vector<std::string> arguments;  // the folder is appended
  };
  const std::vector<RecoveryCase> cases = {
      {"recover", {"recover"}},
      {"the next import", {"import", otherFile_.string(), "--force"}},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = OldBoard(std::string("stopped by ") + c.what);
    // Killed at its third rename: the journal is in place, one target
    // renamed, three to go.
    const RunResult killed = Import(demoFile_, folder,
                                    {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e",
                                     "trace=renameat", "-e", "inject=renameat:signal=SIGKILL:when=3"});
    ASSERT_TRUE(killed.signal != 0 || killed.status != 0) << "the import was not stopped";
    const fs::path log = NewFolder("trace") / (std::string(c.what) + ".log");
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin() + (c.arguments.size() == 1 ? 1 : 2), folder.string());
    const RunResult r = RunProgram(
        "qbbsconf",
        {.workDir = Work(),
         .withTerminal = false,
         .wrapper = Traced(strace, log, "fsync,fdatasync,rename,renameat,renameat2,link,linkat,unlink,unlinkat"),
         .arguments = arguments});
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::vector<TracedCall> calls = TracedCalls(ReadBytes(log));
    const std::size_t firstRemoved = Find(calls, [](const TracedCall& call) {
      return IsUnlink(call) && call.names.size() == 1 && call.names[0].ends_with(".qbbsconf-old");
    });
    ASSERT_NE(firstRemoved, None) << "no second name was removed";
    std::size_t lastRenamed = None;
    for (std::size_t i = 0; i < firstRemoved; ++i) {
      if (IsRename(calls[i]) && calls[i].names.size() == 2 && calls[i].names[0].ends_with(".qbbsconf-new"))
        lastRenamed = i;
    }
    ASSERT_NE(lastRenamed, None) << "the recovery renamed no temporary";
    const std::string shownFolder = fs::canonical(folder).string();
    bool synced = false;
    for (std::size_t i = lastRenamed + 1; i < firstRemoved; ++i) {
      synced = synced || (IsSync(calls[i]) && calls[i].names == std::vector<std::string>{shownFolder});
    }
    EXPECT_TRUE(synced) << "the folder is not synced between the last rename and the first second name's removal";
  }
#endif
}

// An import holds its folder alone: another that comes while the first is
// held up between its journal and its first target rename waits for it,
// and each leaves its own board whole, the later one's last.
TEST_F(DurableImportTest, TwoImportsThatOverlapRunInTurn) {
#ifdef _WIN32
  GTEST_SKIP() << "the first import is held up by strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it holds the first import up at a rename";
  const fs::path folder = OldBoard("target");
  // The journal's rename is the first; the first target's, the second.
  constexpr std::chrono::microseconds HeldFor(1500000);
  const std::string hold =
      "inject=rename,renameat,renameat2:delay_enter=" + std::to_string(HeldFor.count()) + ":when=2";
  RunResult first;
  std::thread held([&] {
    first = Import(otherFile_, folder,
                   {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e",
                    "trace=rename,renameat,renameat2", "-e", hold});
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(folder / ".qbbsconf-journal") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool overlapping = fs::exists(folder / ".qbbsconf-journal");
  const auto secondStarted = std::chrono::steady_clock::now();
  const RunResult second = Import(demoFile_, folder);
  const auto waited = std::chrono::steady_clock::now() - secondStarted;
  held.join();
  ASSERT_TRUE(overlapping) << "the first import never came to its renames";
  EXPECT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(first.errors, "");
  EXPECT_EQ(second.status, 0) << second.errors;
  EXPECT_EQ(second.errors, "") << "the second import found the first one's journal";
  // The first is held up for HeldFor from about when its journal appears.
  EXPECT_GE(waited, HeldFor * 2 / 3) << "the second import did not wait for the first";
  EXPECT_EQ(Qbbsconf({"export", folder.string()}).output, demo_) << "not the later import's board";
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT"}));
#endif
}

// Root's import gives a replaced file its owner, its group and all twelve
// mode bits back: set-user-ID, set-group-ID and sticky among them, which a
// change of owner after the mode would clear.
TEST_F(DurableImportTest, AReplacedFileKeepsOwnerGroupAndEveryModeBit) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no owner, group or mode bits here";
#else
  if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a file to another user and set its set-ID bits";
  constexpr uid_t Nobody = 65534;
  constexpr gid_t NoGroup = 65534;
  struct AccessCase {
    const char* file;
    uid_t owner;
    gid_t group;
    mode_t mode;
  };
  const AccessCase cases[] = {
      {"QUICKCFG.DAT", Nobody, NoGroup, 06755},
      {"MSGCFG.DAT", Nobody, NoGroup, 02750},
      {"FILECFG.DAT", 0, NoGroup, 01777},
      {"EVENTCFG.DAT", Nobody, 0, 04711},
  };
  const fs::path folder = OldBoard("target");
  for (const AccessCase& c : cases) {
    ASSERT_EQ(chown((folder / c.file).c_str(), c.owner, c.group), 0) << c.file;
    ASSERT_EQ(chmod((folder / c.file).c_str(), c.mode), 0) << c.file;
  }
  const RunResult r = Import(demoFile_, folder);
  ASSERT_EQ(r.status, 0) << r.errors;
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(c.file);
    struct stat info {};
    ASSERT_EQ(stat((folder / c.file).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_gid, c.group);
    EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(ReadBytes(folder / c.file), ReadBytes(Board() / c.file));
  }
#endif
}

// A temporary that replaces a file is made open to its owner alone (0600),
// whatever the old file's mode, so that nobody whom the old file kept out
// opens it before it has that mode.
TEST_F(DurableImportTest, ATemporaryIsMadeOpenToItsOwnerAlone) {
#ifdef _WIN32
  GTEST_SKIP() << "the system calls are watched with strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it shows the mode a temporary is made with";
  const fs::path folder = OldBoard("target");
  const mode_t modes[] = {0600, 0640, 0644, 0666};
  for (std::size_t i = 0; i < BoardFiles.size(); ++i) ASSERT_EQ(chmod((folder / BoardFiles[i]).c_str(), modes[i]), 0);
  const fs::path log = NewFolder("trace") / "log";
  const RunResult r = Import(demoFile_, folder, Traced(strace, log, "open,openat,creat"));
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string calls = ReadBytes(log);
  for (std::size_t i = 0; i < BoardFiles.size(); ++i) {
    const std::string& file = BoardFiles[i];
    SCOPED_TRACE(file);
    const std::string temporary = "\"" + file + ".qbbsconf-new\", ";
    const std::size_t at = calls.find(temporary);
    ASSERT_NE(at, std::string::npos) << "its temporary was not made\n" << calls;
    const std::string rest = calls.substr(at, calls.find('\n', at) - at);
    EXPECT_NE(rest.find("O_CREAT"), std::string::npos) << rest;
    EXPECT_NE(rest.find(", 0600) = "), std::string::npos) << rest;
    EXPECT_EQ(ModeOf(folder / file), modes[i]) << "and then it gets the old file's mode";
  }
#endif
}

// A target rename that fails and then the rename back of a file already
// replaced: the messages say where each file is, naming the second name
// that keeps that old file, which is there with the old bytes; the journal
// says "back", a reader reads the old board and changes nothing, and
// recover puts the old file in place.
TEST_F(DurableImportTest, AnOldFileThatCannotBePutBackIsKeptWhereTheMessageSays) {
#ifdef _WIN32
  GTEST_SKIP() << "a failing rename is injected with strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it makes two renames fail";
  const fs::path folder = OldBoard("target");
  // Renames: 1 the journal, 2 QUICKCFG.DAT, 3 MSGCFG.DAT (fails), 4 the
  // journal turned back, 5 QUICKCFG.DAT's old file back (fails).
  const RunResult r =
      Import(demoFile_, folder,
             {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2",
              "-e", "inject=rename,renameat,renameat2:error=EIO:when=3+2"});
  EXPECT_EQ(r.status, 1);
  const std::string eio = std::strerror(EIO);
  const fs::path kept = folder / "QUICKCFG.DAT.qbbsconf-old";
  const std::string dir = "qbbsconf: " + folder.string();
  EXPECT_EQ(r.errors, dir + "/MSGCFG.DAT: cannot be replaced (" + eio + ")\n" + dir +
                          ": the import can be neither finished nor undone; its journal .qbbsconf-journal stays, and "
                          "qbbsconf recover " +
                          folder.string() + " tries again\n" + dir +
                          "/QUICKCFG.DAT: the old file cannot be put back (" + eio + ")\n" + dir +
                          "/QUICKCFG.DAT: the new file; the old one is kept as " + kept.string() + "\n" + dir +
                          "/MSGCFG.DAT: the old file\n" + dir + "/FILECFG.DAT: the old file\n" + dir +
                          "/EVENTCFG.DAT: the old file\n");
  EXPECT_TRUE(fs::is_regular_file(kept)) << "the second name named is gone";
  EXPECT_EQ(ReadBytes(kept), "old QUICKCFG.DAT");
  const std::vector<std::string> left = Listing(folder);
  const RunResult read = Qbbsconf({"export", folder.string()});
  EXPECT_EQ(read.status, 0) << read.errors;
  // The old board's files are a few bytes of text each, none a whole
  // record, as export says.
  EXPECT_TRUE(read.errors.starts_with(dir +
                                      ": an import stopped before it ended; the board read is the old one; "
                                      "qbbsconf recover " +
                                      folder.string() + " undoes it\n"))
      << read.errors;
  EXPECT_EQ(std::count(read.errors.begin(), read.errors.end(), '\n'), 5) << read.errors;
  EXPECT_EQ(Listing(folder), left) << "the reader changed the folder";
  const RunResult next = Qbbsconf({"recover", folder.string()});
  EXPECT_EQ(next.status, 0) << next.errors;
  EXPECT_EQ(next.errors, dir + ": an import stopped before it ended was undone; the board is the old one\n");
  for (const std::string& file : BoardFiles) EXPECT_EQ(ReadBytes(folder / file), "old " + file) << file;
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT"}));
#endif
}

}  // namespace
}  // namespace qbbs::test

// qbbsconf on a board that is not as it should be: targets that are no
// regular files, renames and temporaries that fail, imports that meet, board
// files that are pipes, inputs that never end and messages that carry
// hostile text. An import leaves the board whole, old or new, and says why.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "board/board_files.h"
#include "examples/generator/demo_board.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/sanitizers.h"
#include "tests/support/shared_qbbsconf.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// The board's files, in their order.
const std::vector<std::string> BoardFiles(BoardFileNames.begin(), BoardFileNames.end());

// A shell command that imports the document file $1 from standard input
// into the folder $2; $0 is the program.
constexpr const char* FromStandardInput = "exec \"$0\" import - \"$2\" < \"$1\"";

std::string SystemText(int error) { return std::strerror(error); }

#ifndef _WIN32
unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}
#endif

// The state of a folder apart from the file that holds its lock on Windows.
FolderState StateWithoutLock(const fs::path& folder) {
  FolderState state = TakeFolderState(folder);
  std::erase_if(state, [](const auto& entry) { return fs::path(entry.first).filename() == ".qbbsconf.lock"; });
  return state;
}

// A document whose events file has 400000 bytes past its last record:
// 800000 digits of the document from `tail` on.
struct LongTailDocument {
  std::string text;
  std::size_t tail = 0;
};

// Holds the lock that an import into `folder` takes, as another import
// would, until it goes.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& folder) {
#ifdef _WIN32
    handle_ = CreateFileA((folder / ".qbbsconf.lock").string().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
#else
    // Not inherited by the runs, which would hold it on.
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
#endif
  }
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  void Release() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
#else
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
#endif
  }

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
};

class QbbsconfSafetyTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    PutDemoBoard(Board());
    demo_ = Qbbsconf({"export", Board().string()}).output;
    ASSERT_FALSE(demo_.empty());
    // The same board with other bytes in every file.
    other_ = demo_;
    for (const auto& [from, to] :
         std::vector<std::pair<std::string, std::string>>{{"\"Local: For sale and wanted\"", "\"Local: Swap shop\""}}) {
      const std::size_t at = other_.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      other_.replace(at, from.size(), to);
    }
    ASSERT_NE(other_, demo_);
  }

  RunResult Import(const std::string& document, const fs::path& folder, RunOptions options = {}) {
    return Qbbsconf({"import", DocumentFile(document).string(), folder.string(), "--force"}, options);
  }

  // A board folder whose four files hold bytes of their own, which no
  // document gives.
  fs::path OldBoard(const std::string& name) {
    const fs::path folder = NewFolder(name);
    for (const std::string& file : BoardFiles) WriteBytes(folder / file, std::string("old ") + file);
    return folder;
  }

  void ExpectOldBoard(const fs::path& folder) {
    for (const std::string& file : BoardFiles) EXPECT_EQ(ReadBytes(folder / file), std::string("old ") + file) << file;
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT"}))
        << "no temporary file or second name left behind";
  }

  // The document of the board in `folder`, which holds one whole document.
  std::string DocumentOf(const fs::path& folder) { return Qbbsconf({"export", folder.string()}).output; }

#ifndef _WIN32
  // The demo board with 400000 bytes of 0xAB past its last event record.
  LongTailDocument LongTail() {
    const fs::path source = NewFolder("long-tail");
    for (const std::string& file : BoardFiles) WriteBytes(source / file, ReadBytes(Board() / file));
    WriteBytes(source / "EVENTCFG.DAT", ReadBytes(Board() / "EVENTCFG.DAT") + std::string(400000, '\xab'));
    LongTailDocument document{DocumentOf(source)};
    const std::string member = "\"bytesPastLastRecord\": {\"events\": \"";
    const std::size_t at = document.text.find(member);
    EXPECT_NE(at, std::string::npos);
    document.tail = at + member.size();
    EXPECT_EQ(document.text.find_first_not_of("ab", document.tail), document.tail + 800000);
    return document;
  }
#endif

  std::string demo_;
  std::string other_;
};

TEST_F(QbbsconfSafetyTest, AReplacedFileKeepsItsPermissionBitsAndANewOneGetsTheUmasks) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no permission bits here: a replacement takes the folder's access";
#else
  const fs::path target = OldBoard("target");
  const unsigned modes[] = {0600, 0640, 0604, 0660};
  for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(chmod((target / BoardFiles[i]).c_str(), modes[i]), 0);
  fs::remove(target / BoardFiles[3]);
  RunResult r = Import(demo_, target);
  ASSERT_EQ(r.status, 0) << r.errors;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ModeOf(target / BoardFiles[i]), modes[i]) << BoardFiles[i];
  const mode_t umaskNow = umask(0);
  umask(umaskNow);
  EXPECT_EQ(ModeOf(target / BoardFiles[3]), 0666u & ~umaskNow) << "a new file";
  EXPECT_EQ(DocumentOf(target), demo_);
#endif
}

TEST_F(QbbsconfSafetyTest, AReplacedFileKeepsItsOwnerAndGroup) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no owner and group here";
#else
  if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a file to another user";
  const fs::path target = OldBoard("target");
  const uid_t nobody = 65534;
  ASSERT_EQ(chown((target / "MSGCFG.DAT").c_str(), nobody, nobody), 0);
  ASSERT_EQ(chmod((target / "MSGCFG.DAT").c_str(), 0600), 0);
  ASSERT_EQ(chown((target / "EVENTCFG.DAT").c_str(), 0, nobody), 0);
  ASSERT_EQ(Import(demo_, target).status, 0);
  struct stat info {};
  ASSERT_EQ(stat((target / "MSGCFG.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, nobody);
  EXPECT_EQ(info.st_gid, nobody);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(stat((target / "EVENTCFG.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_gid, nobody);
  EXPECT_EQ(DocumentOf(target), demo_);
#endif
}

TEST_F(QbbsconfSafetyTest, ATargetThatIsNoRegularFileIsRefusedBeforeAnythingChanges) {
  struct TargetCase {
    const char* what;
    bool posixOnly;
    void (*make)(const fs::path& path);
    const char* kind;
  };
  const TargetCase cases[] = {
      {"a folder", false, [](const fs::path& path) { fs::create_directory(path); }, "a folder"},
#ifndef _WIN32
      {"a named pipe", true, [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "a named pipe"},
      {"a link to a folder", true,
       [](const fs::path& path) {
         fs::create_directory(path.string() + ".folder");
         fs::create_symlink(path.filename().string() + ".folder", path);
       },
       "a folder"},
      {"a link to a device", true, [](const fs::path& path) { fs::create_symlink("/dev/null", path); }, "a device"},
      {"a link to nothing", true, [](const fs::path& path) { fs::create_symlink("gone", path); },
       "a symbolic link to nothing"},
#endif
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = NewFolder(std::string("target-") + c.what);
    for (const char* file : {"QUICKCFG.DAT", "MSGCFG.DAT", "FILECFG.DAT"}) {
      WriteBytes(target / file, std::string("old ") + file);
    }
    c.make(target / "EVENTCFG.DAT");
    const FolderState before = TakeFolderState(target);
    const std::vector<std::string> listed = Listing(target);
    RunResult r = Import(demo_, target);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "qbbsconf: " + (target / "EVENTCFG.DAT").string() + ": " + c.kind +
                            ", not a regular file; an import replaces only regular files\n");
    EXPECT_EQ(TakeFolderState(target), before);
    EXPECT_EQ(Listing(target), listed);
  }
}

// A rename that fails after the first file is in place: the file already
// replaced gets its old bytes back, and nothing else is left.
TEST_F(QbbsconfSafetyTest, ARenameThatFailsPartWayPutsTheOldFilesBack) {
#ifdef _WIN32
  GTEST_SKIP() << "a failing rename is injected with strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  // The first rename puts the journal in place; the files' renames follow.
  for (const char* when : {"3", "5"}) {
    SCOPED_TRACE(std::string("rename ") + when + " fails");
    const fs::path target = OldBoard(std::string("target-") + when);
    ASSERT_EQ(chmod((target / "QUICKCFG.DAT").c_str(), 0600), 0);
    RunResult r = Import(demo_, target,
                         {.wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e",
                                      "trace=rename,renameat,renameat2", "-e",
                                      std::string("inject=rename,renameat,renameat2:error=EIO:when=") + when}});
    EXPECT_EQ(r.status, 1);
    const std::string failed = BoardFiles[std::stoi(when) - 2];
    EXPECT_EQ(r.errors, "qbbsconf: " + (target / failed).string() + ": cannot be replaced (" + SystemText(EIO) +
                            "); the board is unchanged\n");
    ExpectOldBoard(target);
    EXPECT_EQ(ModeOf(target / "QUICKCFG.DAT"), 0600u);
  }
#endif
}

// A temporary after the first fails: those written before it are removed
// again and the folder is exactly as it was. The files are written in the
// order QUICKCFG.DAT (2084 bytes), MSGCFG.DAT (29600), FILECFG.DAT (46800),
// EVENTCFG.DAT.
TEST_F(QbbsconfSafetyTest, ALaterTemporaryThatFailsLeavesTheFolderExactlyAsItWas) {
  struct TemporaryCase {
    const char* what;
    long fileSizeLimit;    // -1 for none
    bool lastCreateFails;  // creating EVENTCFG.DAT's temporary fails ("no space left")
    std::string problem;   // after the folder's path
  };
  std::vector<TemporaryCase> cases;
#ifndef _WIN32
  cases.push_back({"the third file larger than the file size limit", 40000, false,
                   "FILECFG.DAT.qbbsconf-new: cannot be written (" + SystemText(EFBIG) + "); the board is unchanged"});
  const std::string strace = FindTool("strace");
  if (!strace.empty()) {
    cases.push_back(
        {"the last file's temporary cannot be created", -1, true,
         "EVENTCFG.DAT.qbbsconf-new: cannot be created (" + SystemText(ENOSPC) + "); the board is unchanged"});
  }
#endif
  if (cases.empty()) GTEST_SKIP() << "file size limits are POSIX's";
  for (const TemporaryCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = OldBoard(std::string("target-") + c.what);
    RunOptions options{.fileSizeLimit = c.fileSizeLimit};
#ifndef _WIN32
    if (c.lastCreateFails) {
      options.wrapper = {strace,
                         "-E",
                         NoLeakCheck(),
                         "-f",
                         "--quiet=all",
                         "-o",
                         "/dev/null",
                         "-P",
                         "EVENTCFG.DAT.qbbsconf-new",
                         "-e",
                         "trace=open,openat",
                         "-e",
                         "inject=open,openat:error=ENOSPC"};
    }
#endif
    const FolderState before = TakeFolderState(target);
    const std::vector<std::string> listed = Listing(target);
    RunResult r = Import(demo_, target, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "qbbsconf: " + (target / c.problem).string() + "\n");
    EXPECT_EQ(TakeFolderState(target), before);
    EXPECT_EQ(Listing(target), listed) << "no temporary left behind";
  }
}

TEST_F(QbbsconfSafetyTest, AnImportWaitsForAnotherAndGivesUpAfterTenSeconds) {
  const fs::path target = OldBoard("target");
  const FolderState before = StateWithoutLock(target);
  HeldLock other(target);
  const auto start = std::chrono::steady_clock::now();
  RunResult r = Import(demo_, target);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "qbbsconf: " + target.string() +
                          ": another import into this folder still runs after 10 seconds; nothing was written\n");
  EXPECT_GE(waited, std::chrono::seconds(9));
  EXPECT_LT(waited, std::chrono::seconds(30));
  EXPECT_EQ(StateWithoutLock(target), before);
}

// Imports that meet run in turn, each writing one whole board: while
// another holds the folder none writes, and the board left is one of the
// two documents.
TEST_F(QbbsconfSafetyTest, ImportsIntoOneFolderRunInTurn) {
  const fs::path target = OldBoard("target");
  const FolderState before = StateWithoutLock(target);
  const fs::path demoFile = DocumentFile(demo_, "demo.json");
  const fs::path otherFile = DocumentFile(other_, "other.json");
  HeldLock other(target);
  std::vector<RunResult> results(6);
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < results.size(); ++i) {
    runs.emplace_back([&, i] {
      results[i] = RunProgram(
          "qbbsconf", {.workDir = Work(),
                       .withTerminal = false,
                       .arguments = {"import", (i % 2 ? otherFile : demoFile).string(), target.string(), "--force"}});
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(StateWithoutLock(target), before) << "an import wrote while another held the folder";
  other.Release();
  for (std::thread& run : runs) run.join();
  for (const RunResult& r : results) {
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
  }
  const std::string left = DocumentOf(target);
  EXPECT_TRUE(left == demo_ || left == other_) << "a board that mixes the two documents";
  EXPECT_EQ(Listing(target), (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT"}));
}

#ifndef _WIN32
// Runs an import of `file` into `target` under strace with `options`, and
// once the trace shows `seen` the `times`-th time (as the import makes that
// call), `change`s the document as another process would; `change` also
// tells when the run may go on.
RunResult ImportChangedOnTheWay(const std::string& strace, const std::vector<std::string>& options,
                                const fs::path& trace, std::string_view seen, std::size_t times, const fs::path& file,
                                const fs::path& target, const std::function<void()>& change) {
  std::vector<std::string> wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", trace.string()};
  wrapper.insert(wrapper.end(), options.begin(), options.end());
  std::atomic<bool> ended = false;
  RunResult r;
  std::thread run([&] {
    r = RunProgram("qbbsconf", {.workDir = file.parent_path(),
                                .withTerminal = false,
                                .wrapper = wrapper,
                                .arguments = {"import", file.string(), target.string(), "--force"}});
    ended = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  bool traced = false;
  while (!ended && !traced && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string calls = ReadBytes(trace);
    std::size_t found = 0;
    for (std::size_t at = calls.find(seen); at != std::string::npos; at = calls.find(seen, at + 1)) ++found;
    traced = found >= times;
  }
  EXPECT_TRUE(traced) << "the import made no " << seen << ") call number " << times;
  change();
  run.join();
  return r;
}
#endif

// A document file that another process cuts short or rewrites while the
// import reads it: the bytes read are not the document's. The import is
// held up at its last read of the document (the trace tells when), the
// file is changed meanwhile; nothing is written, and the document is named.
TEST_F(QbbsconfSafetyTest, ADocumentChangedWhileItIsReadWritesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "the import is held up by strace, which Windows lacks";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it holds the import up as it reads";
  // A sanitizer's start-up makes reads of its own: counted on a run that
  // reads nothing, the document's first read is the one after them.
  const fs::path calibration = NewFolder("calibration") / "log";
  RunResult version =
      Qbbsconf({"--version"},
               {.wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", calibration.string(), "-e", "trace=read"}});
  ASSERT_EQ(version.status, 0) << version.errors;
  const std::string calls = ReadBytes(calibration);
  const std::size_t first = static_cast<std::size_t>(std::count(calls.begin(), calls.end(), '\n')) + 1;
  const LongTailDocument document = LongTail();
  struct ChangeCase {
    const char* what;
    std::string name;
    std::string shown;
    void (*change)(const fs::path& file, const LongTailDocument& document);
  };
  const ChangeCase cases[] = {
      {"cut short within its bytes past the last record", "cut\x1b[2J.json", "cut\\u001b[2J.json",
       [](const fs::path& file, const LongTailDocument& document) { fs::resize_file(file, document.tail + 400000); }},
      {"rewritten in place, the same size", "rewritten.json", "rewritten.json",
       [](const fs::path& file, const LongTailDocument& document) {
         std::string other = document.text;
         std::replace(other.begin() + static_cast<std::ptrdiff_t>(document.tail),
                      other.begin() + static_cast<std::ptrdiff_t>(document.tail + 800000), 'b', 'c');
         const int fd = open(file.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
         // The file system's clock may be coarser than the time the import
         // took so far: the time is set a second on, as a clock that ticked
         // would set it.
         struct stat info {};
         ASSERT_EQ(fstat(fd, &info), 0);
         const timespec times[2] = {{0, UTIME_OMIT}, {info.st_mtim.tv_sec + 1, info.st_mtim.tv_nsec}};
         ASSERT_EQ(futimens(fd, times), 0);
         close(fd);
       }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = OldBoard(std::string("target-") + c.what);
    const fs::path file = DocumentFile(document.text, c.name);
    // The document's second read, which ends it or reads on.
    const std::string held = std::to_string(first + 1);
    RunResult r =
        ImportChangedOnTheWay(strace, {"-e", "trace=read", "-e", "inject=read:delay_enter=1000000:when=" + held},
                              NewFolder(std::string("trace-") + c.what) / "log", "read(", first + 1, file, target,
                              [&] { c.change(file, document); });
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "qbbsconf: " + (file.parent_path() / c.shown).string() +
                            ": changed while it was read; nothing was written\n");
    ExpectOldBoard(target);
  }
#endif
}

// A named pipe or a device is refused wherever it is found, without
// waiting for it. A folder is refused in a folder named; where the report
// programs search, a folder cannot be opened for reading and writing and
// so counts as absent for them and for export alike.
TEST_F(QbbsconfSafetyTest, ABoardFileThatIsNoRegularFileIsRefusedAtOnce) {
  struct PlaceCase {
    const char* what;
    bool inCurrentFolder;
    bool named;
  };
  const PlaceCase places[] = {
      {"in the folder given", false, true},
      {"in the current directory", true, false},
      {"in the QUICKBBS directory", false, false},
  };
  struct KindCase {
    const char* what;
    void (*make)(const fs::path& path);
    bool absentWhereSearched;
  };
  std::vector<KindCase> kinds = {
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }, true},
  };
  std::vector<std::string> wrapper;
#ifndef _WIN32
  // A run that waits on a pipe or a device is ended (status 124).
  const std::string timeout = FindTool("timeout");
  if (!timeout.empty()) {
    wrapper = {timeout, "10"};
    kinds.push_back({"a named pipe", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false});
    kinds.push_back({"a device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }, false});
  }
#endif
  const fs::path messagesOnly = NewFolder("messages-only");
  WriteBytes(messagesOnly / "MSGCFG.DAT", ReadBytes(Board() / "MSGCFG.DAT"));
  const std::string withoutEvents = DocumentOf(messagesOnly);
  for (const PlaceCase& place : places) {
    for (const KindCase& kind : kinds) {
      SCOPED_TRACE(std::string(kind.what) + " " + place.what);
      const fs::path folder = NewFolder(std::string("board-") + kind.what + "-" + place.what);
      const fs::path run = NewFolder(std::string("run-") + kind.what + "-" + place.what);
      const fs::path holder = place.inCurrentFolder ? run : folder;
      WriteBytes(holder / "MSGCFG.DAT", ReadBytes(Board() / "MSGCFG.DAT"));
      kind.make(holder / "EVENTCFG.DAT");
      std::vector<std::string> arguments = {"export"};
      if (place.named) arguments.push_back(folder.string());
      RunResult r =
          Qbbsconf(arguments, {.workDir = run, .quickbbs = folder.string() + PathSeparator, .wrapper = wrapper});
      if (kind.absentWhereSearched && !place.named) {
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output, withoutEvents);
        continue;
      }
      EXPECT_EQ(r.status, 1) << "124: it waited";
      EXPECT_EQ(r.output, "");
      const std::string path = place.inCurrentFolder ? "EVENTCFG.DAT"
                               : place.named         ? (folder / "EVENTCFG.DAT").string()
                                                     : folder.string() + PathSeparator + "EVENTCFG.DAT";
      EXPECT_EQ(r.errors, "qbbsconf: " + path + ": " + kind.what + ", not a regular file\n");
    }
  }
}

TEST_F(QbbsconfSafetyTest, AStandardOutputThatCannotBeWrittenIsStatusOneWithAMessage) {
  struct OutputCase {
    const char* what;
    Output output;
    std::string message;  // empty: any reason the system gives
  };
  const OutputCase outputs[] = {
      {"closed", Output::Closed, "qbbsconf: cannot write to standard output (it was closed when qbbsconf started)\n"},
#ifndef _WIN32
      {"full", Output::DevFull, "qbbsconf: cannot write to standard output (" + SystemText(ENOSPC) + ")\n"},
#else
      {"full", Output::DevFull, ""},
#endif
  };
  for (const OutputCase& output : outputs) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"export", Board().string()}, {"--help"}, {"--version"}}) {
      SCOPED_TRACE(std::string(output.what) + " " + arguments[0]);
      RunResult r = Qbbsconf(arguments, {.output = output.output});
      EXPECT_EQ(r.status, 1);
      if (!output.message.empty()) {
        EXPECT_EQ(r.errors, output.message);
      } else {
        EXPECT_TRUE(r.errors.starts_with("qbbsconf: cannot write to standard output (")) << r.errors;
      }
    }
  }
}

// However much an endless input holds, the import stops at 32 MiB.
TEST_F(QbbsconfSafetyTest, AnEndlessDocumentIsRefusedAtTheLimit) {
#ifdef _WIN32
  GTEST_SKIP() << "endless inputs are POSIX devices and pipes";
#else
  const fs::path target = NewFolder("target");
  // Memory is limited to far less than an endless input would take, but for
  // the address sanitizer, which reserves more than any such limit.
#ifdef QBBS_UNDER_ASAN
  const std::string limit;
#else
  const std::string limit = "ulimit -v 1000000; ";
#endif
  struct SourceCase {
    const char* what;
    std::string command;
    const char* shown;
  };
  const SourceCase sources[] = {
      {"a device", limit + "exec \"$0\" import /dev/zero \"$1\"", "/dev/zero"},
      {"an endless pipe", limit + "cat /dev/zero | \"$0\" import - \"$1\"", "standard input"},
      {"an endless pipe of white space", limit + "yes ' ' | \"$0\" import - \"$1\"", "standard input"},
  };
  for (const SourceCase& source : sources) {
    SCOPED_TRACE(source.what);
    RunResult r = Qbbsconf({target.string()}, {.wrapper = {"/bin/sh", "-c", source.command}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors,
              std::string("qbbsconf: ") + source.shown + ": larger than 33554432 bytes, the most a document may be\n");
    EXPECT_TRUE(Listing(target).empty());
  }
#endif
}

// A document padded with white space to the limit is taken; one byte more
// is refused before anything is parsed.
TEST_F(QbbsconfSafetyTest, ADocumentFileIsTakenUpToTheLimitAndRefusedPastIt) {
  constexpr std::size_t Limit = 32u << 20;
  ASSERT_LT(demo_.size(), Limit);
  const fs::path whole = DocumentFile(demo_ + std::string(Limit - demo_.size(), ' '), "whole.json");
  const fs::path target = NewFolder("target");
  RunResult r = Qbbsconf({"import", whole.string(), target.string()});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(DocumentOf(target), demo_);

  const fs::path past = DocumentFile(demo_ + std::string(Limit - demo_.size() + 1, ' '), "past.json");
  const fs::path untouched = NewFolder("untouched");
  r = Qbbsconf({"import", past.string(), untouched.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "qbbsconf: " + past.string() + ": larger than 33554432 bytes, the most a document may be\n");
  EXPECT_TRUE(Listing(untouched).empty());
}

// Named, on standard input from a file, or through a pipe, a document of
// exactly 33554432 bytes is taken by import and check alike, and one byte
// more is refused with status 2, nothing written.
TEST_F(QbbsconfSafetyTest, ADocumentIsTakenUpToTheLimitAndRefusedPastItHoweverItComes) {
#ifdef _WIN32
  GTEST_SKIP() << "the streams are made by a POSIX shell";
#else
  constexpr std::size_t Limit = 32u << 20;
  ASSERT_EQ(Limit, 33554432u);
  struct SizeCase {
    const char* what;
    std::size_t size;
    int status;
  };
  const SizeCase sizes[] = {{"at the limit", Limit, 0}, {"one byte past it", Limit + 1, 2}};
  // $0 the program, $1 the document, $2 the command, $3 the folder (import's).
  struct WayCase {
    const char* what;
    const char* command;
    bool named;  // the message names the file, not standard input
  };
  const WayCase ways[] = {
      {"named", "exec \"$0\" \"$2\" \"$1\" ${3:+\"$3\"}", true},
      {"on standard input from the file", "exec \"$0\" \"$2\" - ${3:+\"$3\"} < \"$1\"", false},
      {"through a pipe", "cat \"$1\" | \"$0\" \"$2\" - ${3:+\"$3\"}", false},
  };
  for (const SizeCase& size : sizes) {
    const fs::path document = DocumentFile(demo_ + std::string(size.size - demo_.size(), ' '));
    for (const WayCase& way : ways) {
      for (const std::string verb : {"import", "check"}) {
        SCOPED_TRACE(std::string(size.what) + ", " + way.what + ", " + verb);
        const fs::path target = NewFolder(std::string("target ") + size.what + " " + way.what + " " + verb);
        const RunResult r = Qbbsconf({document.string(), verb, verb == "import" ? target.string() : std::string()},
                                     {.wrapper = {"/bin/sh", "-c", way.command}});
        EXPECT_EQ(r.status, size.status) << r.errors;
        const std::string shown = way.named ? document.string() : "standard input";
        EXPECT_EQ(r.errors, size.status == 0
                                ? ""
                                : "qbbsconf: " + shown + ": larger than 33554432 bytes, the most a document may be\n");
        if (verb == "import" && size.status == 0) {
          EXPECT_EQ(DocumentOf(target), demo_);
        } else {
          EXPECT_TRUE(Listing(target).empty());
        }
      }
    }
  }
#endif
}

// A document is read whole, from a file or from standard input: with less
// memory than a document at the limit takes, the import ends with status 1
// and says so; with four times the document and a few megabytes more, it
// imports.
TEST_F(QbbsconfSafetyTest, RunningOutOfMemoryIsStatusOneWithAMessage) {
#if defined(_WIN32) || defined(QBBS_UNDER_ASAN)
  GTEST_SKIP() << "memory limits are POSIX's, and the address sanitizer reserves more than any such limit";
#elif defined(QBBS_QBBSCONF_SHARED)
  GTEST_SKIP() << QBBS_QBBSCONF_SHARED_REASON;
#else
  const fs::path document = DocumentFile(demo_ + std::string((32u << 20) - demo_.size(), ' '));
  struct WayCase {
    const char* what;
    const char* command;
  };
  const WayCase ways[] = {
      {"standard input", "exec \"$0\" import - \"$2\" < \"$1\""},
      {"a file", "exec \"$0\" import \"$1\" \"$2\""},
  };
  for (const WayCase& way : ways) {
    SCOPED_TRACE(way.what);
    const fs::path short_ = NewFolder(std::string("short-") + way.what);
    RunResult r = Qbbsconf({document.string(), short_.string()},
                           {.wrapper = {"/bin/sh", "-c", std::string("ulimit -v 30000; ") + way.command}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "qbbsconf: out of memory\n");
    EXPECT_TRUE(Listing(short_).empty());

    const fs::path enough = NewFolder(std::string("enough-") + way.what);
    r = Qbbsconf({document.string(), enough.string()},
                 {.wrapper = {"/bin/sh", "-c", std::string("ulimit -v 140000; ") + way.command}});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(DocumentOf(enough), demo_);
  }
#endif
}

TEST_F(QbbsconfSafetyTest, ADocumentThatIsNoJsonEndsWithStatusTwoAndItsPlace) {
  struct DocumentCase {
    const char* what;
    std::string text;
    std::string problem;
  };
  using namespace std::string_literals;
  const std::size_t end = demo_.size() - 1;  // the line end after the last brace
  const std::size_t lines = static_cast<std::size_t>(std::count(demo_.begin(), demo_.end(), '\n'));
  const DocumentCase cases[] = {
      {"a number too large", R"({"format": "qbbsconf 1", "events": [{"x": 1e400}]})",
       "1:43: not a JSON document: Number too big to be stored in double."},
      // The reader decodes texts where they stand; their escaped line ends
      // are no lines of the document.
      {"escaped line ends before a problem", "{\"format\": \"qbbsconf\\n\\n2\",\n \"events\": [1e400]}",
       "2:13: not a JSON document: Number too big to be stored in double."},
      {"a NUL byte and more after a valid document", demo_ + std::string(1, '\0') + "garbage]]]",
       std::to_string(lines + 1) + ":1: not a JSON document: a NUL byte after the document"},
      {"a NUL byte in place of the last line end", demo_.substr(0, end) + std::string(1, '\0'),
       std::to_string(lines) + ":2: not a JSON document: a NUL byte after the document"},
      {"a NUL byte within a text", "{\"format\": \"qbbs\0\"}"s,
       "1:17: not a JSON document: a NUL byte within the document"},
      {"lists nested too deep", "{\"events\": " + std::string(100, '['),
       "1:75: not a JSON document: lists and objects nested more than 64 deep"},
  };
  for (const DocumentCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = NewFolder("target");
    RunResult r = Import(c.text, target);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "qbbsconf: " + DocumentPath().string() + ":" + c.problem + "\n");
    EXPECT_TRUE(Listing(target).empty());
#ifndef _WIN32
    // The same document on standard input, which is read into memory.
    r = Qbbsconf({DocumentFile(c.text).string(), target.string()}, {.wrapper = {"/bin/sh", "-c", FromStandardInput}});
    EXPECT_EQ(r.status, 2) << "standard input";
    EXPECT_EQ(r.errors, "qbbsconf: standard input:" + c.problem + "\n") << "standard input";
    EXPECT_TRUE(Listing(target).empty());
#endif
  }
}

#ifndef _WIN32
TEST_F(QbbsconfSafetyTest, ADocumentOnStandardInputIsImportedAsOneInAFile) {
  const fs::path target = NewFolder("target");
  RunResult r =
      Qbbsconf({DocumentFile(demo_).string(), target.string()}, {.wrapper = {"/bin/sh", "-c", FromStandardInput}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  for (const std::string& file : BoardFiles) EXPECT_EQ(ReadBytes(target / file), ReadBytes(Board() / file)) << file;
  EXPECT_EQ(Listing(target).size(), 4u) << "no temporary left";
}
#endif

TEST_F(QbbsconfSafetyTest, AMemberGivenTwiceIsNamedByItsRecordAndField) {
  std::string document = demo_;
  const std::string field = "\"areaName\": \"Local: For sale and wanted\"";
  const std::size_t at = document.find(field);
  ASSERT_NE(at, std::string::npos);
  document.insert(at, field + ", ");
  // The record's number is its first member.
  const std::string number = "\"number\": ";
  const std::size_t numberAt = document.rfind(number, at);
  ASSERT_NE(numberAt, std::string::npos);
  ASSERT_GT(numberAt, document.find("\"messageAreas\": ["));
  const std::string area =
      document.substr(numberAt + number.size(),
                      document.find_first_not_of("0123456789", numberAt + number.size()) - (numberAt + number.size()));
  ASSERT_FALSE(area.empty());
  const fs::path target = NewFolder("target");
  RunResult r = Import(document, target);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "qbbsconf: " + DocumentPath().string() + ": message area " + area + ", areaName: given twice\n");
  EXPECT_TRUE(Listing(target).empty());
}

TEST_F(QbbsconfSafetyTest, ControlCharactersInAMessageAreEscaped) {
  const fs::path target = NewFolder("target");
  RunResult r = Import(
      R"({"format": "\u001b[2J\u0007\u009b", "\u001b]0;title\u0007": 1, "events": [], "recordCounts": {"events": 0}})",
      target);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "qbbsconf: " + DocumentPath().string() +
                          ": format: \"\\u001b[2J\\u0007\\u009b\", expected \"qbbsconf 2\" or \"qbbsconf 1\"\n"
                          "qbbsconf: " +
                          DocumentPath().string() + ": document, \\u001b]0;title\\u0007: no such field\n");
#ifndef _WIN32
  const fs::path hostile = Work() / "board\x1b[31m";
  r = Import(demo_, hostile);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "qbbsconf: " + Work().string() + "/board\\u001b[31m: cannot be written into (" +
                          SystemText(ENOENT) + ")\n");
#endif
}

#ifndef _WIN32
// Where a board file is looked for: a folder named in a letter case of its
// own must be listed to find it, an exact name needs no listing, and
// without a folder the current directory is searched.
struct LookupCase {
  const char* what;
  const char* fileName;
  bool named;
};
constexpr LookupCase Lookups[] = {
    {"listing the folder named", "msgcfg.dat", true},
    {"opening a file of the folder named", "MSGCFG.DAT", true},
    {"opening a file of the current directory", "MSGCFG.DAT", false},
};

// The message of a lookup whose open fails with `error`. Each folder is
// listed once, before any of its files is opened, so with `listingFails`
// (every open fails, the listing's too) the folder is what is named; so it
// is when a name in another letter case must be found in the listing.
std::string LookupFailure(const LookupCase& lookup, const fs::path& folder, int error, bool listingFails) {
  const std::string reason = " (" + SystemText(error) + ")\n";
  if (listingFails || std::string_view(lookup.fileName) == "msgcfg.dat") {
    return "qbbsconf: cannot read the folder " + (lookup.named ? folder.string() : std::string(".")) + reason;
  }
  // A file of a folder named is read by its path; one that the report
  // programs' lookup finds is opened where it is found.
  if (lookup.named) return "qbbsconf: " + (folder / lookup.fileName).string() + ": cannot be read" + reason;
  return "qbbsconf: cannot open " + std::string(lookup.fileName) + reason;
}

#endif

// With three descriptors a run has none to open anything with; with a few
// more it may get through. Either way it never takes the file it could not
// reach for an absent one.
TEST_F(QbbsconfSafetyTest, TooFewDescriptorsAreNoMissingFile) {
#if defined(_WIN32) || defined(QBBS_UNDER_ASAN)
  GTEST_SKIP() << "descriptor limits are POSIX's, and the sanitizers need descriptors of their own";
#elif defined(QBBS_QBBSCONF_SHARED)
  GTEST_SKIP() << QBBS_QBBSCONF_SHARED_REASON;
#else
  for (const LookupCase& lookup : Lookups) {
    const fs::path folder = NewFolder(std::string("board-") + lookup.what);
    WriteBytes(folder / lookup.fileName, ReadBytes(Board() / "MSGCFG.DAT"));
    const std::string whole = Qbbsconf({"export", folder.string()}).output;
    ASSERT_NE(whole, "");
    for (const int descriptors : {3, 4, 5}) {
      SCOPED_TRACE(std::string(lookup.what) + ", ulimit -n " + std::to_string(descriptors));
      std::vector<std::string> arguments = {"export"};
      if (lookup.named) arguments.push_back(folder.string());
      RunResult r =
          Qbbsconf(arguments,
                   {.workDir = folder,
                    .wrapper = {"/bin/sh", "-c", "ulimit -n " + std::to_string(descriptors) + "; exec \"$0\" \"$@\""}});
      if (descriptors == 3) {
        EXPECT_EQ(r.status, 1) << "no descriptor is left to open anything with";
      }
      if (r.status == 0) {
        EXPECT_EQ(r.output, whole);
        EXPECT_EQ(r.errors, "");
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "");
        // A run that has no descriptor to spare (one it inherits takes a
        // place too) can neither list nor open; with one more, the folder's
        // lock takes the last, and the file cannot be read.
        const std::string file = lookup.named ? (folder / lookup.fileName).string() : std::string(lookup.fileName);
        const std::string unread = "qbbsconf: " + file + ": cannot be read (" + SystemText(EMFILE) + ")\n";
        EXPECT_TRUE(r.errors == LookupFailure(lookup, folder, EMFILE, true) || r.errors == unread) << r.errors;
      }
    }
  }
#endif
}

// An open that fails for want of memory or descriptors, made to fail by a
// tracer at the folder or the file itself.
TEST_F(QbbsconfSafetyTest, AnOpenThatFailsForWantOfResourcesIsNamedWithItsReason) {
#ifdef _WIN32
  GTEST_SKIP() << "a failing open is injected with strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  for (const LookupCase& lookup : Lookups) {
    const fs::path folder = NewFolder(std::string("board-") + lookup.what);
    WriteBytes(folder / lookup.fileName, ReadBytes(Board() / "MSGCFG.DAT"));
    // The tracer matches a path as the program names it: a file of a
    // folder named by its name in the folder opened.
    const fs::path failing = std::string_view(lookup.fileName) == "msgcfg.dat" ? folder : fs::path(lookup.fileName);
    for (const int error : {ENOMEM, EMFILE, ENFILE}) {
      SCOPED_TRACE(std::string(lookup.what) + ": " + SystemText(error));
      std::vector<std::string> arguments = {"export"};
      if (lookup.named) arguments.push_back(folder.string());
      const std::string name = error == ENOMEM ? "ENOMEM" : error == EMFILE ? "EMFILE" : "ENFILE";
      RunResult r = Qbbsconf(arguments, {.workDir = folder,
                                         .wrapper = {strace, "-E", NoLeakCheck(), "-f", "--quiet=all", "-o",
                                                     "/dev/null", "-P", failing.string(), "-e", "trace=open,openat",
                                                     "-e", "inject=open,openat:error=" + name}});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.output, "");
      EXPECT_EQ(r.errors, LookupFailure(lookup, folder, error, false));
    }
  }
#endif
}

// A board file that opens but whose read fails, after the file before it
// has gone into the document: nothing of the document goes out, and the
// file is named with the system's reason.
TEST_F(QbbsconfSafetyTest, ABoardFileWhoseReadFailsIsNamedWithItsReason) {
#ifdef _WIN32
  GTEST_SKIP() << "a failing read is injected with strace";
#else
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  const fs::path folder = NewFolder("read-fails");
  for (const std::string& file : BoardFiles) WriteBytes(folder / file, ReadBytes(Board() / file));
  RunResult r =
      Qbbsconf({"export", folder.string()}, {.wrapper = {strace, "-E", NoLeakCheck(), "-f", "--quiet=all", "-o",
                                                         "/dev/null", "-P", (folder / "MSGCFG.DAT").string(), "-e",
                                                         "trace=read,pread64", "-e", "inject=read,pread64:error=EIO"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "qbbsconf: " + (folder / "MSGCFG.DAT").string() + ": cannot be read (" + SystemText(EIO) + ")\n");
#endif
}

TEST_F(QbbsconfSafetyTest, AFileThatCannotBeReadIsNamedWithTheSystemsReason) {
  const fs::path documents = NewFolder("documents");
  fs::create_directory(documents / "folder.json");
  struct ReadCase {
    const char* what;
    fs::path file;
    int error;
  };
  std::vector<ReadCase> cases = {
      {"a folder", documents / "folder.json", EISDIR},
  };
#ifndef _WIN32
  fs::create_symlink("gone.json", documents / "dangling.json");
  WriteBytes(documents / "closed.json", demo_);
  fs::permissions(documents / "closed.json", fs::perms::none);
  OpenToEveryone(documents);
  cases.push_back({"a dangling link", documents / "dangling.json", ENOENT});
  cases.push_back({"a file without read permission", documents / "closed.json", EACCES});
#else
  cases.front().error = EACCES;
#endif
  OpenFoldersToEveryone();
  const fs::path target = NewFolder("target");
  OpenToEveryone(target);
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = Qbbsconf({"import", c.file.string(), target.string()}, {.unprivileged = true});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "qbbsconf: " + c.file.string() + ": cannot be read (" + SystemText(c.error) + ")\n");
    EXPECT_TRUE(Listing(target).empty());
  }
#ifndef _WIN32
  // A board file that cannot be read.
  const fs::path board = NewFolder("closed-board");
  WriteBytes(board / "MSGCFG.DAT", ReadBytes(Board() / "MSGCFG.DAT"));
  fs::permissions(board / "MSGCFG.DAT", fs::perms::none);
  OpenToEveryone(board);
  RunResult r = Qbbsconf({"export", board.string()}, {.unprivileged = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors,
            "qbbsconf: " + (board / "MSGCFG.DAT").string() + ": cannot be read (" + SystemText(EACCES) + ")\n");
#endif
}

}  // namespace
}  // namespace qbbs::test

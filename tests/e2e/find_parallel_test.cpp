// find over many processes writes what one process writes, byte for byte:
// the same lines, the same messages, in the same order and interleaving,
// the same status; a worker that dies or runs out of memory is its archive's
// line; a closed standard output ends every worker. --shard K/N splits the
// same walk into N disjoint parts whose union is the whole. The collections
// are made by the real tools.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/external_tool.h"
#include "tests/support/output_lines.h"
#include "tests/support/processors.h"
#include "tests/support/sanitizers.h"
#include "tests/support/shared_qbbsconf.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// The CRC-32 of the xz format (that of zlib), over `bytes`.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffff;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Rewrites the .xz file `path` so that its first block declares an LZMA2
// dictionary of `props` (the filter's property byte: 31 is 192 MiB, 35 is
// 768 MiB), its header's check made anew. No tool writes such a header
// without the memory to compress with that dictionary; the data, packed
// with a small one, decodes the same.
void DeclareDictionary(const fs::path& path, std::uint8_t props) {
  std::string bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 32u);
  const std::size_t header = 12;  // after the stream header
  const std::size_t size = (static_cast<unsigned char>(bytes[header]) + 1) * 4;
  std::string block = bytes.substr(header, size);
  ASSERT_EQ(block[1] & 0xc3, 0) << "one filter, no sizes in the block header";
  ASSERT_EQ(block.substr(2, 2), std::string("\x21\x01", 2)) << "LZMA2 with one property byte";
  block[4] = static_cast<char>(props);
  const std::uint32_t crc = Crc32(block.substr(0, size - 4));
  for (int i = 0; i < 4; ++i) block[size - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
  bytes.replace(header, size, block);
  WriteBytes(path, bytes);
}

// `path` between double quotes, as a JSON line or a shell's command holds
// it. Built by appending: g++ 12 at -O3 warns of an overlap that is not
// there in "\"" + path.string().
std::string InQuotes(const fs::path& path) {
  std::string quoted = "\"";
  quoted += path.string();
  quoted += '"';
  return quoted;
}

class ParallelFindTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    for (const char* tool : {"sh", "zip", "7zz", "tar", "xz", "gzip"}) {
      if (FindOnPath(tool).empty()) GTEST_SKIP() << "no " << tool << " on the PATH";
    }
    if (!FindAvailable()) GTEST_SKIP() << "this build has no find";
  }
  // What was shut to everyone is opened again, to be removed.
  void TearDown() override {
    for (const fs::path& path : shut_) fs::permissions(path, fs::perms::owner_all);
  }

  // Opens every folder and file under `root` to every user, `root` and the
  // test's folders too.
  void OpenTreeToEveryone(const fs::path& root) {
    OpenFoldersToEveryone();
    OpenToEveryone(root);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_symlink()) OpenToEveryone(entry.path());
    }
  }

  // The demo board in `folder`/BBS, a board of four files.
  fs::path Source() {
    const fs::path source = NewFolder("source");
    fs::create_directories(source / "BBS");
    PutDemoBoard(source / "BBS");
    return source;
  }

  // Runs `script` with sh in `folder`, failing the test when it fails.
  static void Make(const std::string& script, const fs::path& folder) {
    const ToolRun made = RunTool(FindOnPath("sh"), {"-c", "set -e; " + script}, folder);
    ASSERT_EQ(made.status, 0) << made.errors;
  }

  // A collection of folder boards and archives: many of each, so that
  // many are read at once; a damaged archive, an encrypted one, archives
  // inside archives, boards with a short file (a note on standard error
  // beside the line), an archive whose decoder needs more memory than one
  // archive may take and three that each need most of it, a file of no
  // archive format, and a folder and an archive nobody but their owner may
  // read.
  fs::path Collection() {
    const fs::path source = Source();
    const fs::path root = NewFolder("collection");
    const std::string s = InQuotes(source);
    Make("cd " + s +
             " && mkdir -p short/BBS && cp BBS/* short/BBS && head -c 19 BBS/QUICKCFG.DAT > short/BBS/QUICKCFG.DAT"
             " && zip -q -r board.zip BBS && zip -q -P secret secret.zip BBS/*"
             " && 7zz a -bd -bso0 inner.7z BBS && zip -q -0 nested.zip inner.7z board.zip"
             " && tar -czf whole.tgz BBS && tar -cJf board.tar.xz BBS && tar -cJf short.tar.xz -C short BBS",
         source);
    Make("mkdir -p boards/deep/er locked zips && src=" + s +
             " && for d in boards/a boards/b boards/deep/c boards/deep/er/d short-board; do mkdir -p $d;"
             " cp $src/BBS/* $d; done && cp $src/short/BBS/* short-board"
             " && for i in 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18; do cp $src/board.zip zips/z$i.zip;"
             " done && cp $src/secret.zip $src/nested.zip $src/short.tar.xz . && head -c 600 $src/whole.tgz > "
             "damaged.tgz"
             " && for i in 1 2 3; do cp $src/board.tar.xz budget-$i.tar.xz; done && cp $src/board.tar.xz wide.tar.xz"
             " && cp -r $src/BBS locked/BBS && cp $src/board.zip unreadable.zip && echo notes > notes.txt",
         root);
    for (int i = 1; i <= 3; ++i) DeclareDictionary(root / ("budget-" + std::to_string(i) + ".tar.xz"), 31);
    DeclareDictionary(root / "wide.tar.xz", 35);
    OpenTreeToEveryone(NewFolder(""));
    for (const fs::path& path : {root / "locked", root / "unreadable.zip"}) {
      fs::permissions(path, fs::perms::none);
      shut_.push_back(path);
    }
    return root;
  }

  // find with `options` before `paths`, as the user "nobody" where the
  // tests run as root, so that what only the owner may read cannot be.
  RunResult Find(const std::vector<std::string>& options, const std::vector<std::string>& paths, RunOptions run = {}) {
    std::vector<std::string> arguments = {"find"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    run.unprivileged = true;
    return Qbbsconf(arguments, run);
  }

 private:
  std::vector<fs::path> shut_;
};

#ifndef _WIN32

// Standard error after standard output, in one stream, as 2>&1 gives it.
RunOptions BothStreamsInOne() { return {.wrapper = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"}}; }

TEST_F(ParallelFindTest, AnyNumberOfProcessesWritesTheBytesOfOneAtATime) {
  const fs::path root = Collection();
  const std::vector<std::string> paths = {root.string(), (root / "nested.zip").string(),
                                          (root / "boards" / "a" / "MSGCFG.DAT").string(), (root / "gone").string()};
  const RunResult one = Find({"-j", "1"}, paths);
  const RunResult oneMerged = Find({"-j", "1"}, paths, BothStreamsInOne());
  // The collection is what it claims to be.
  EXPECT_EQ(one.status, 1);
  // Five folder boards, 18 ZIPs, two inside nested.zip, three of the
  // dictionaries that fit, short.tar.xz; nested.zip and the folder of a
  // board file given again.
  EXPECT_EQ(Lines(one.output).size(), 5u + 18u + 2u + 3u + 1u + 2u + 1u) << one.errors;
  for (const std::string& said :
       {root.string() + "/damaged.tgz: cannot be read: ", root.string() + "/secret.zip: encrypted, not read: ",
        root.string() + "/wide.tar.xz: cannot be read: its decoder needs more than",
        root.string() + "/short-board: QUICKCFG.DAT is 19 bytes",
        root.string() + "/short.tar.xz:BBS: QUICKCFG.DAT is 19 bytes", root.string() + "/gone: cannot be read",
        root.string() + "/locked: cannot be listed (Permission denied)",
        root.string() + "/unreadable.zip: cannot be read (Permission denied)"}) {
    EXPECT_NE(one.errors.find("qbbsconf: " + said), std::string::npos) << said << "\n" << one.errors;
  }
  EXPECT_EQ(oneMerged.output.size(), one.output.size() + one.errors.size());
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-j", "3"}, std::vector<std::string>{"-j16"}, std::vector<std::string>{"--jobs", "2"},
        std::vector<std::string>{}}) {
    const std::string shown = options.empty() ? "no -j" : options[0] + (options.size() > 1 ? " " + options[1] : "");
    SCOPED_TRACE(shown);
    const RunResult many = Find(options, paths);
    EXPECT_EQ(many.status, one.status);
    EXPECT_TRUE(many.output == one.output) << "standard output differs";
    EXPECT_EQ(many.errors, one.errors);
    const RunResult merged = Find(options, paths, BothStreamsInOne());
    EXPECT_EQ(merged.status, oneMerged.status);
    EXPECT_TRUE(merged.output == oneMerged.output) << "the two streams in one differ";
  }
}

// However many read at once, each archive's decoder has the heap of one
// archive: three archives whose decoders each take more than a third of
// the limit of 512 MiB (a dictionary of 192 MiB, held more than once over
// by the time the archive is read), read side by side, are each read, as
// one at a time reads them; one whose dictionary is 768 MiB is over the
// limit in either.
TEST_F(ParallelFindTest, EachArchiveKeepsTheMemoryLimitOfOneArchive) {
  const fs::path root = Collection();
  std::vector<std::string> paths;
  for (int i = 1; i <= 3; ++i) paths.push_back((root / ("budget-" + std::to_string(i) + ".tar.xz")).string());
  paths.push_back((root / "wide.tar.xz").string());
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    const RunResult r = Find({"-j", jobs}, paths);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Lines(r.output).size(), 3u);
    EXPECT_EQ(r.errors, "qbbsconf: " + paths[3] + ": cannot be read: its decoder needs more than 512 MiB of memory\n");
  }
}

// Short of memory in one archive (an archive inside it held whole, where
// the process may take only 48 MiB), that archive is one line and the walk
// goes on, in one process as in many.
TEST_F(ParallelFindTest, RunningOutOfMemoryInOneArchiveIsThatArchivesLine) {
#if defined(QBBS_UNDER_ASAN)
  GTEST_SKIP() << "the address sanitizer reserves more than any such limit";
#elif defined(QBBS_QBBSCONF_SHARED)
  GTEST_SKIP() << QBBS_QBBSCONF_SHARED_REASON;
#else
  const std::string prlimit = FindTool("prlimit");
  if (prlimit.empty()) GTEST_SKIP() << "prlimit is not installed";
  const fs::path source = Source();
  const fs::path root = NewFolder("short-of-memory");
  Make("head -c 30000000 /dev/zero > zeros.bin && zip -q -0 inner.zip zeros.bin && zip -q -r \"" + root.string() +
           "/large.zip\" inner.zip BBS && zip -q -r \"" + root.string() + "/small.zip\" BBS",
       source);
  OpenTreeToEveryone(root);
  const std::string large = (root / "large.zip").string();
  const RunResult enough = Find({"-j", "1"}, {root.string()});
  ASSERT_EQ(enough.status, 0) << enough.errors;
  ASSERT_EQ(Lines(enough.output).size(), 2u);
  const std::string smallLine = Lines(enough.output)[1];
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const RunResult r =
        Find({"-j", jobs}, {root.string()}, {.wrapper = {prlimit, "--as=50331648"}, .environment = {NoLeakCheck()}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "qbbsconf: " + large + ": cannot be read: not enough memory to read it\n");
    EXPECT_EQ(r.output, smallLine + "\n") << "the walk went on";
  }
#endif
}

// A worker killed while it reads an archive (held at its opening of that
// archive and sent SIGKILL there) is that archive's line with the reason
// the system gives; another worker takes its place and the walk writes
// everything else.
TEST_F(ParallelFindTest, AWorkerThatDiesIsItsArchivesLineAndTheWalkGoesOn) {
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  const fs::path root = Collection();
  const fs::path poisoned = root / "zips" / "z05.zip";
  const RunResult whole = Find({"-j", "3"}, {(root / "zips").string()});
  ASSERT_EQ(whole.status, 0) << whole.errors;
  std::string expected;
  for (const std::string& line : Lines(whole.output)) {
    if (line.find(poisoned.string()) == std::string::npos) expected += line + "\n";
  }
  const RunResult r = Find({"-j", "3"}, {(root / "zips").string()},
                           {.wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-P",
                                        poisoned.string(), "-e", "trace=openat", "-e", "inject=openat:signal=KILL"},
                            .environment = {NoLeakCheck()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors,
            "qbbsconf: " + poisoned.string() + ": cannot be read: its reader was killed by signal 9 (Killed)\n");
  EXPECT_TRUE(r.output == expected) << "every other board, in order";
}

// The process of `pid` runs the program file `program`.
bool Runs(const std::string& pid, const fs::path& program) {
  std::error_code error;
  const fs::path exe = fs::read_symlink(fs::path("/proc") / pid / "exe", error);
  return !error && exe == program;
}

// A reader of the output that goes away: the write that fails ends the
// run with its status and message, and every worker with it, at once,
// though one of them is stopped (SIGSTOP) at the opening of its archive and
// would never end on its own.
TEST_F(ParallelFindTest, AClosedStandardOutputEndsEveryWorkerAtOnce) {
  const std::string strace = FindTool("strace");
  const std::string timeout = FindTool("timeout");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  if (timeout.empty()) GTEST_SKIP() << "timeout is not installed";
  const fs::path source = Source();
  const fs::path root = NewFolder("closed");
  Make("for d in a1 a2 a3 a4 a5 a6; do mkdir -p \"" + root.string() + "/$d\" && cp BBS/* \"" + root.string() +
           "/$d\"; done && zip -q -r \"" + root.string() + "/b-held.zip\" BBS",
       source);
  OpenTreeToEveryone(root);
  const fs::path held = root / "b-held.zip";
  const fs::path copy = NewFolder("program") / "qbbsconf-closed";
  const fs::path status = NewFolder("ended") / "status";
  const fs::path errors = status.parent_path() / "errors";
  // The run's standard error into a file, so that a run left behind holds
  // nothing of the test's: past 25 seconds the shell is ended.
  const std::string script =
      "cp \"$0\" \"" + copy.string() + "\" && { " + strace + " -E " + NoLeakCheck() + " -f -qq -o /dev/null -P \"" +
      held.string() + "\" -e trace=openat -e inject=openat:signal=STOP \"" + copy.string() + "\" \"$@\" 2> \"" +
      errors.string() + "\"; echo $? > \"" + status.string() + "\"; } | head -c 1000 > /dev/null";
  const auto start = std::chrono::steady_clock::now();
  const RunResult r =
      Qbbsconf({"find", "-j", "4", root.string()},
               {.wrapper = {timeout, "-s", "KILL", "25", "/bin/sh", "-c", script}, .environment = {NoLeakCheck()}});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ReadBytes(status), "1\n");
  EXPECT_TRUE(ReadBytes(errors).starts_with("qbbsconf: cannot write to standard output (")) << ReadBytes(errors);
  EXPECT_LT(took, std::chrono::seconds(10)) << "the run waited for the stopped worker";
  std::vector<int> left;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") == std::string::npos && Runs(pid, copy)) left.push_back(std::stoi(pid));
  }
  EXPECT_EQ(left, std::vector<int>{}) << "processes of the run left behind";
  for (const int pid : left) kill(pid, SIGKILL);
}

// Without -j, find starts one worker for each processor it may run on, as
// taskset sets them: none on one (it reads everything itself), two on two.
// The processes are counted by the exit of each.
TEST_F(ParallelFindTest, WithoutJItTakesTheProcessorsItMayRunOn) {
  const std::string strace = FindTool("strace");
  const std::string taskset = FindTool("taskset");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  if (taskset.empty()) GTEST_SKIP() << "taskset is not installed";
  const std::vector<int> cpus = AllowedProcessors();
  if (cpus.size() < 2) GTEST_SKIP() << "this process may run on one processor only";
  const fs::path root = Collection();
  const fs::path trace = NewFolder("trace") / "exits";
  OpenToEveryone(trace.parent_path());
  struct AffinityCase {
    std::string cpus;
    std::size_t processes;
  };
  const AffinityCase cases[] = {{std::to_string(cpus[0]), 1},
                                {std::to_string(cpus[0]) + "," + std::to_string(cpus[1]), 3}};
  for (const AffinityCase& c : cases) {
    SCOPED_TRACE(c.cpus);
    fs::remove(trace);
    const RunResult r = Find({}, {(root / "zips").string()},
                             {.wrapper = {taskset, "-c", c.cpus, strace, "-E", NoLeakCheck(), "-f", "-qq", "-o",
                                          trace.string(), "-e", "trace=exit_group"},
                              .environment = {NoLeakCheck()}});
    EXPECT_EQ(r.status, 0) << r.errors;
    std::size_t exits = 0;
    for (const std::string& line : Lines(ReadBytes(trace))) exits += line.find("exit_group(") != std::string::npos;
    EXPECT_EQ(exits, c.processes) << ReadBytes(trace);
  }
}

#endif

// The three parts of a walk: none has a line another has, and together,
// each sorted by its path, they are the whole walk's lines, every message
// that names an entry said by the one part that holds it. A path that
// cannot be read is said by every part: each machine learns of it.
TEST_F(ParallelFindTest, ShardsAreDisjointAndTheirUnionIsTheWholeWalk) {
  const fs::path root = Collection();
  const fs::path given = NewFolder("given") / "board.zip";
  fs::copy_file(root / "zips" / "z01.zip", given);
  OpenTreeToEveryone(given.parent_path());
  const std::vector<std::string> paths = {root.string(), given.string(), (root / "gone").string()};
  const RunResult whole = Find({"-j", "1"}, paths);
  const std::string gone = "qbbsconf: " + (root / "gone").string() + ": cannot be read (No such file or directory)";
  std::multiset<std::string> lines;
  std::multiset<std::string> messages;
  std::vector<std::set<std::string>> parts;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const RunResult part = Find({"--shard", std::to_string(k) + "/3"}, paths);
    EXPECT_EQ(part.status, 1) << "the path that is gone";
    const std::vector<std::string> partLines = Lines(part.output);
    lines.insert(partLines.begin(), partLines.end());
    parts.emplace_back(partLines.begin(), partLines.end());
    for (const std::string& message : Lines(part.errors)) {
      if (message != gone) messages.insert(message);
    }
    EXPECT_NE(part.errors.find(gone + "\n"), std::string::npos) << part.errors;
  }
  EXPECT_GE(std::count_if(parts.begin(), parts.end(), [](const auto& part) { return !part.empty(); }), 2)
      << "the walk is split";
  for (std::size_t a = 0; a < parts.size(); ++a) {
    for (std::size_t b = a + 1; b < parts.size(); ++b) {
      for (const std::string& line : parts[a])
        EXPECT_EQ(parts[b].count(line), 0u) << "in parts " << a + 1 << " and " << b + 1;
    }
  }
  const std::vector<std::string> wholeLines = Lines(whole.output);
  EXPECT_EQ(lines, std::multiset<std::string>(wholeLines.begin(), wholeLines.end()));
  std::multiset<std::string> wholeMessages;
  for (const std::string& message : Lines(whole.errors)) {
    if (message != gone) wholeMessages.insert(message);
  }
  EXPECT_EQ(messages, wholeMessages);
}

// Which part an entry falls in is a hash of its name alone: 64-bit FNV-1a,
// whose published values for "a" and "foobar" are 0xaf63dc4c8601ec8c and
// 0x85944171f73967e8. A folder given with entries by those names gives
// each in the part those values say, modulo 7, plus 1.
TEST_F(ParallelFindTest, AnEntryFallsInThePartItsNamesHashSays) {
  const fs::path root = NewFolder("named");
  for (const char* name : {"a", "foobar"}) {
    fs::create_directories(root / name);
    PutDemoBoard(root / name);
  }
  OpenTreeToEveryone(root);
  const std::uint64_t partOfA = 0xaf63dc4c8601ec8cull % 7 + 1;
  const std::uint64_t partOfFoobar = 0x85944171f73967e8ull % 7 + 1;
  for (std::uint64_t k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    const RunResult r = Find({"--shard", std::to_string(k) + "/7"}, {root.string()});
    EXPECT_EQ(r.status, 0) << r.errors;
    const std::string output = r.output;
    EXPECT_EQ(output.find(InQuotes(root / "a")) != std::string::npos, k == partOfA);
    EXPECT_EQ(output.find(InQuotes(root / "foobar")) != std::string::npos, k == partOfFoobar);
  }
}

// A value of -j or --shard that cannot be taken is wrong use: status 2,
// nothing looked at, and the value named with what is allowed.
TEST_F(ParallelFindTest, AValueOfJOrShardThatCannotBeTakenIsWrongUse) {
  const std::string folder = NewFolder("values").string();
  const std::string help = " (see qbbsconf --help)\n";
  const std::string jobs = "qbbsconf: -j takes a whole number of processes from 1 to 256, not ";
  const std::string shard = "qbbsconf: --shard takes K/N, whole numbers with 1 <= K <= N <= 1000000, not ";
  struct ValueCase {
    std::vector<std::string> options;
    std::string message;
  };
  const ValueCase cases[] = {
      {{"-j", "0"}, jobs + "0"},
      {{"-j0"}, jobs + "0"},
      {{"-j", "257"}, jobs + "257"},
      {{"-j", "-1"}, jobs + "-1"},
      {{"-j", "two"}, jobs + "two"},
      {{"-j", "+2"}, jobs + "+2"},
      {{"-j", "99999999999999999999999"}, jobs + "99999999999999999999999"},
      {{"--jobs", "0"}, "qbbsconf: --jobs takes a whole number of processes from 1 to 256, not 0"},
      {{"-j2", "-j", "3"}, "qbbsconf: find takes one -j N"},
      {{"--shard", "0/3"}, shard + "0/3"},
      {{"--shard", "4/3"}, shard + "4/3"},
      {{"--shard", "1/0"}, shard + "1/0"},
      {{"--shard", "3"}, shard + "3"},
      {{"--shard", "1/1000001"}, shard + "1/1000001"},
      {{"--shard", "a/b"}, shard + "a/b"},
      {{"--shard", "1/2/3"}, shard + "1/2/3"},
      {{"--shard", "1/2", "--shard", "2/2"}, "qbbsconf: find takes one --shard K/N"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> arguments = {"find"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(folder);
    const RunResult r = Qbbsconf(arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, c.message + help);
  }
  for (const char* option : {"-j", "--jobs", "--shard"}) {
    const RunResult r = Qbbsconf({"find", folder, option});
    EXPECT_EQ(r.status, 2) << option;
    EXPECT_TRUE(r.errors.starts_with(std::string("qbbsconf: ") + option + " takes ")) << r.errors;
  }
}

}  // namespace
}  // namespace qbbs::test

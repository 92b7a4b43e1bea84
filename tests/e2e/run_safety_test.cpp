// Every program in situations that are hostile but ordinary: a report that
// is one of its inputs, runs side by side, too few descriptors or too
// little memory, a run in the background of a terminal, a display that is
// no terminal, a terminal without escape codes and paths holding them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "tests/e2e/expected_banner.h"
#include "tests/e2e/program_table.h"
#include "tests/e2e/program_test.h"
#include "tests/support/letter_case.h"
#include "tests/support/sanitizers.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

class RunSafetyTest : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {
 protected:
  // The names of the configuration files the program reads: the files its
  // board holds.
  std::vector<std::string> InputNames() const {
    fs::path folder = NewFolder("names");
    GetParam().layOutBoard(folder);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    fs::remove_all(folder);
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path ReportPath() const { return Work() / GetParam().reportName; }
  // Lays the board out in Work() and keeps the report of a run without
  // limits in `complete` (call it through ASSERT_NO_FATAL_FAILURE).
  void RunWhole(std::string& complete) {
    GetParam().layOutBoard(Work());
    ASSERT_EQ(Run(GetParam().program).status, 0);
    complete = Report(GetParam().reportName);
  }
  void Clear(const fs::path& folder) const {
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  }
};

TEST_P(RunSafetyTest, AReportThatIsAnInputOrStandardOutputEndsWithRuntimeError5) {
  const ProgramCase& c = GetParam();
  enum class Place { Work, Board, WorkSmallLetters };
  struct Case {
    const char* what;
    Place place;
    bool hard;
  };
  const Case cases[] = {
      {"symbolic link to an input in the current directory", Place::Work, false},
      {"hard link to an input in the current directory", Place::Work, true},
      {"symbolic link to an input in the QUICKBBS directory", Place::Board, false},
      {"hard link to an input in the QUICKBBS directory", Place::Board, true},
      {"symbolic link to an input named in small letters", Place::WorkSmallLetters, false},
      {"hard link to an input named in small letters", Place::WorkSmallLetters, true},
  };
  for (const std::string& input : InputNames()) {
    for (const Case& k : cases) {
      SCOPED_TRACE(input + ": " + k.what);
      Clear(Work());
      Clear(Board());
      const fs::path folder = k.place == Place::Board ? Board() : Work();
      c.layOutBoard(folder);
      std::string shownName = input;
      if (k.place == Place::WorkSmallLetters) {
        shownName = SmallLetters(input);
        fs::rename(folder / input, folder / shownName);
      }
      const fs::path target = folder / shownName;
      const std::string before = ReadBytes(target);
      if (k.hard) {
        fs::create_hard_link(target, ReportPath());
      } else {
        fs::create_symlink(target, ReportPath());
      }
      // Run() fails the test when an input's bytes, size or times changed.
      RunResult run = Run(c.program, {.quickbbs = Board().string()});
      EXPECT_EQ(run.status, 5);
      EXPECT_TRUE(run.errors.starts_with("Runtime error 5: ")) << run.errors;
      EXPECT_NE(run.errors.find(c.reportName), std::string::npos) << run.errors;
      EXPECT_NE(run.errors.find(shownName), std::string::npos) << run.errors;
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
      EXPECT_EQ(run.output, "") << "nothing is written before the check";
      EXPECT_EQ(ReadBytes(target), before);
    }
  }

  SCOPED_TRACE("the report is standard output");
  Clear(Work());
  c.layOutBoard(Work());
  WriteBytes(ReportPath(), "an older report\r\n");
  // Opened without emptying it, so that only the program could empty it.
  RunResult run = Run(c.program, {.wrapper = {"/bin/sh", "-c", "exec \"$0\" 1<>" + c.reportName}});
  EXPECT_EQ(run.status, 5);
  EXPECT_TRUE(run.errors.starts_with("Runtime error 5: ")) << run.errors;
  EXPECT_NE(run.errors.find("standard output"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadBytes(ReportPath()), "an older report\r\n");
}

// The report is compared with every file of the board, not only with the
// program's own inputs, and with standard error where that is the display
// (no terminal); standard error beside a terminal only takes run-time
// errors and is not compared.
TEST_P(RunSafetyTest, AReportThatIsAnyBoardFileOrTheDisplayEndsWithRuntimeError5) {
  const ProgramCase& c = GetParam();
  const std::vector<std::string> inputs = InputNames();
  enum class Link { Symbolic, Hard, StandardError };
  struct Case {
    std::string what;
    Link link;
    fs::path target;        // the file the report is made to be
    std::string shownName;  // how the message names it
    bool withTerminal;
    int status;
  };
  std::vector<Case> cases;
  for (const char* name : {"QUICKCFG.DAT", "MSGCFG.DAT", "FILECFG.DAT", "EVENTCFG.DAT"}) {
    if (std::find(inputs.begin(), inputs.end(), name) != inputs.end()) continue;
    const std::string small = SmallLetters(name);
    cases.push_back({std::string("symbolic link to ") + name + " in the QUICKBBS directory", Link::Symbolic,
                     Board() / name, name, true, 5});
    cases.push_back(
        {"hard link to " + small + " in the QUICKBBS directory", Link::Hard, Board() / small, small, true, 5});
    cases.push_back(
        {"symbolic link to " + small + " in the current directory", Link::Symbolic, Work() / small, small, true, 5});
  }
  cases.push_back({"standard error as the display", Link::StandardError, ReportPath(), "standard error", false, 5});
  cases.push_back({"standard error beside a terminal", Link::StandardError, ReportPath(), "", true, 0});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Clear(Work());
    Clear(Board());
    c.layOutBoard(Board());
    RunOptions options{.quickbbs = Board().string(), .withTerminal = k.withTerminal};
    std::string before;
    if (k.link == Link::StandardError) {
      WriteBytes(ReportPath(), "");
      options.wrapper = {"/bin/sh", "-c", "exec \"$0\" 2>>" + c.reportName};
    } else {
      WriteBytes(k.target, "a board file the program does not read\r\n");
      before = ReadBytes(k.target);
      if (k.link == Link::Hard) {
        fs::create_hard_link(k.target, ReportPath());
      } else {
        fs::create_symlink(k.target, ReportPath());
      }
    }
    RunResult run = Run(c.program, options);
    EXPECT_EQ(run.status, k.status) << run.errors;
    if (k.status == 0) continue;
    // Standard error is the report itself: the message is all it holds.
    const std::string message = k.link == Link::StandardError ? ReadBytes(ReportPath()) : run.errors;
    EXPECT_TRUE(message.starts_with("Runtime error 5: the report " + c.reportName + " is the same file as "))
        << message;
    EXPECT_NE(message.find(k.shownName + "; nothing was written"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(run.output, "") << "nothing is written before the check";
    if (k.link != Link::StandardError) {
      EXPECT_EQ(ReadBytes(k.target), before);
    }
  }
}

// Another process that holds the report's lock is waited for five seconds
// at most: the run then ends with run-time error 33 and leaves the report
// as it was; a lock given up within the wait lets the run go on.
TEST_P(RunSafetyTest, AReportLockedByAnotherProcessIsWaitedForFiveSecondsAtMost) {
  const ProgramCase& c = GetParam();
  std::string complete;
  ASSERT_NO_FATAL_FAILURE(RunWhole(complete));
  struct Case {
    const char* what;
    std::chrono::seconds heldFor;
    int status;
  };
  for (const Case& k : {Case{"given up after one second", std::chrono::seconds(1), 0},
                        Case{"held for fifteen seconds", std::chrono::seconds(15), 33}}) {
    SCOPED_TRACE(k.what);
    WriteBytes(ReportPath(), "an older report\r\n");
    const int holder = open(ReportPath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    // Given up after the time, or as soon as the run has ended, so that a
    // run that would wait for ever still ends and the test fails instead of
    // hanging.
    std::mutex held;
    std::condition_variable ended;
    bool runEnded = false;
    std::thread release([&] {
      std::unique_lock lock(held);
      ended.wait_for(lock, k.heldFor, [&] { return runEnded; });
      close(holder);
    });
    const auto start = std::chrono::steady_clock::now();
    RunResult run = Run(c.program, {.quickbbs = Board().string()});
    const auto waited = std::chrono::steady_clock::now() - start;
    {
      std::lock_guard lock(held);
      runEnded = true;
    }
    ended.notify_one();
    release.join();
    EXPECT_EQ(run.status, k.status) << run.errors;
    if (k.status == 0) {
      EXPECT_EQ(Report(c.reportName), complete);
      continue;
    }
    EXPECT_EQ(run.errors, "Runtime error 33: cannot lock " + c.reportName +
                              " (held by another process for 5 seconds); nothing was written\r\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadBytes(ReportPath()), "an older report\r\n");
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::seconds(10));
  }
}

TEST_P(RunSafetyTest, AReportLinkedToAnUnrelatedFileIsWrittenThere) {
  const ProgramCase& c = GetParam();
  std::string complete;
  ASSERT_NO_FATAL_FAILURE(RunWhole(complete));
  fs::remove(ReportPath());
  // Named like a report, so that the check of the inputs leaves it out.
  const fs::path elsewhere = NewFolder("elsewhere") / "KEPT.OUT";
  WriteBytes(elsewhere, std::string(100000, 'x'));
  fs::create_symlink(elsewhere, ReportPath());
  fs::create_directory(Board() / SmallLetters(c.recordFile));  // an entry with an input's name: a folder
  RunResult run = Run(c.program, {.quickbbs = Board().string()});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(elsewhere), complete);
}

// Two runs in one folder on two boards, started together, over and over:
// the report left behind is always one board's whole report.
TEST_P(RunSafetyTest, RunsSideBySideEachLeaveAWholeReport) {
  const ProgramCase& c = GetParam();
  const fs::path boardA = NewFolder("board-a");
  const fs::path boardB = NewFolder("board-b");
  c.layOutBoard(boardA);
  for (const build::BoardFile& file : build::DemoBoardFiles()) build::WriteFile(boardB / file.name, file.bytes);
  const fs::path work = NewFolder("shared");
  ASSERT_EQ(Run(c.program, {.workDir = work, .quickbbs = boardA.string()}).status, 0);
  const std::string reportA = ReadBytes(work / c.reportName);
  ASSERT_EQ(Run(c.program, {.workDir = work, .quickbbs = boardB.string()}).status, 0);
  const std::string reportB = ReadBytes(work / c.reportName);
  ASSERT_NE(reportA, reportB);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int rounds = 0;
  for (; rounds < 100 && std::chrono::steady_clock::now() < deadline; ++rounds) {
    std::atomic<int> ready{0};
    RunResult runs[2];
    auto start = [&](int i, const fs::path& board) {
      ++ready;
      while (ready < 2) std::this_thread::yield();
      runs[i] = RunProgram(c.program, {.workDir = work, .quickbbs = board.string()});
    };
    std::thread a(start, 0, boardA);
    std::thread b(start, 1, boardB);
    a.join();
    b.join();
    EXPECT_EQ(runs[0].status, 0) << runs[0].errors;
    EXPECT_EQ(runs[1].status, 0) << runs[1].errors;
    const std::string left = ReadBytes(work / c.reportName);
    ASSERT_TRUE(left == reportA || left == reportB)
        << "round " << rounds << ": a report of " << left.size() << " bytes that is neither board's";
  }
  EXPECT_GE(rounds, 10);
}

TEST_P(RunSafetyTest, NoConfigurationFileIsOpenedForWriting) {
  const ProgramCase& c = GetParam();
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  const std::vector<std::string> inputs = InputNames();
  for (bool inBoard : {false, true}) {
    SCOPED_TRACE(inBoard ? "in the QUICKBBS directory" : "in the current directory");
    Clear(Work());
    Clear(Board());
    c.layOutBoard(inBoard ? Board() : Work());
    const fs::path trace = NewFolder("trace") / "calls";
    std::vector<std::string> wrapper = {strace, "-f",          "-qq", "-e", "trace=open,openat,openat2,creat",
                                        "-o",   trace.string()};
    wrapper.insert(wrapper.begin() + 1, {"-E", NoLeakCheck()});
    RunResult run = Run(c.program, {.quickbbs = Board().string(), .wrapper = wrapper});
    ASSERT_EQ(run.status, 0) << run.errors;

    std::istringstream lines(ReadBytes(trace));
    int inputOpens = 0;
    for (std::string line; std::getline(lines, line);) {
      // The path argument ends in the input's name: "NAME" or ".../NAME".
      const bool input = std::any_of(inputs.begin(), inputs.end(), [&](const std::string& name) {
        return line.find("\"" + name + "\"") != std::string::npos || line.find("/" + name + "\"") != std::string::npos;
      });
      if (!input) continue;
      ++inputOpens;
      for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"}) {
        EXPECT_EQ(line.find(flag), std::string::npos) << line;
      }
    }
    EXPECT_GE(inputOpens, static_cast<int>(inputs.size())) << ReadBytes(trace);
    fs::remove(trace);
  }
}

// However few descriptors a run may have, it never takes a configuration
// file that is there for a missing one: it completes or ends with
// run-time error 4.
TEST_P(RunSafetyTest, TooFewDescriptorsEndWithRuntimeError4) {
#ifdef QBBS_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers' own checks need descriptors beyond the limits swept";
#endif
  const ProgramCase& c = GetParam();
  const std::string prlimit = FindTool("prlimit");
  if (prlimit.empty()) GTEST_SKIP() << "prlimit is not installed";
  std::string complete;
  ASSERT_NO_FATAL_FAILURE(RunWhole(complete));
  std::set<int> seen;
  for (bool terminal : {false, true}) {
    for (int limit = 4; limit <= 8; ++limit) {
      SCOPED_TRACE((terminal ? "with a terminal, " : "without a terminal, ") + std::to_string(limit) + " descriptors");
      const std::string n = std::to_string(limit);
      RunResult run = Run(
          c.program,
          {.withTerminal = terminal, .wrapper = {prlimit, "--nofile=" + n + ":" + n}, .environment = {NoLeakCheck()}});
      seen.insert(run.status);
      if (run.status == 0) {
        EXPECT_EQ(Report(c.reportName), complete);
      } else {
        EXPECT_EQ(run.status, 4);
        EXPECT_TRUE(run.errors.starts_with("Runtime error 4: ")) << run.errors;
      }
      if (!terminal && limit == 4) {
        EXPECT_EQ(run.status, 4);
      }
    }
  }
  EXPECT_TRUE(seen.count(0)) << "no limit was enough for a whole run";
}

// Memory limited to each of many sizes, from none at all: the run ends
// with a status and a message. Below some size the statically linked C
// library's own start-up, which runs before the program's first step,
// dies of a signal; such a run leaves nothing behind (no report, no text),
// and no signal comes once one smaller limit let the program run.
TEST_P(RunSafetyTest, TooLittleMemoryEndsWithAStatusAndAMessage) {
#ifdef QBBS_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more memory than any limit swept";
#endif
  const ProgramCase& c = GetParam();
  const std::string prlimit = FindTool("prlimit");
  if (prlimit.empty()) GTEST_SKIP() << "prlimit is not installed";
  std::string complete;
  ASSERT_NO_FATAL_FAILURE(RunWhole(complete));
  struct Sweep {
    const char* limit;
    long step;
    long last;
  };
  for (const Sweep& sweep : {Sweep{"--data", 8 << 10, 3 << 20}, Sweep{"--as", 64 << 10, 24 << 20}}) {
    std::set<int> statuses;
    bool ran = false;
    for (long bytes = 0; bytes <= sweep.last; bytes += sweep.step) {
      SCOPED_TRACE(std::string(sweep.limit) + "=" + std::to_string(bytes));
      fs::remove(ReportPath());
      const std::string n = std::to_string(bytes);
      const std::string limit = std::string(sweep.limit) + "=" + n + ":" + n;
      RunResult run = RunProgram(c.program, {.workDir = Work(), .wrapper = {prlimit, limit}});
      if (run.signal != 0) {
        EXPECT_FALSE(ran) << "signal " << run.signal << " although a smaller limit let the program run";
        EXPECT_FALSE(fs::exists(fs::symlink_status(ReportPath()))) << "signal " << run.signal;
        EXPECT_EQ(run.output + run.errors, "") << "signal " << run.signal;
        continue;
      }
      ASSERT_GE(run.status, 0);
      statuses.insert(run.status);
      // prlimit's own failure to start the program is no run of it.
      if (run.status != 127) ran = true;
      if (run.status == 0) {
        EXPECT_EQ(Report(c.reportName), complete);
      } else {
        EXPECT_FALSE(run.errors.empty()) << "status " << run.status << " without a message";
        if (run.status == 203) {
          EXPECT_TRUE(run.errors.starts_with("Runtime error 203: ")) << run.errors;
          EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        }
      }
    }
    EXPECT_TRUE(statuses.count(0)) << sweep.limit << ": no limit swept was enough for a whole run";
  }
}

// In the background of a terminal with "stty tostop", a write to the
// terminal would stop the run: the display goes to standard error.
TEST_P(RunSafetyTest, ARunInTheBackgroundOfATerminalWithTostopFinishes) {
  const ProgramCase& c = GetParam();
  c.layOutBoard(Work());
  RunResult foreground = Run(c.program);
  ASSERT_EQ(foreground.status, 0);
  const std::string complete = Report(c.reportName);
  const std::string shown = foreground.display.substr(ClearScreen.size());  // the display's text but the clear
  struct Case {
    const char* what;
    const char* redirect;
  };
  for (const Case& k : {Case{"standard error a pipe", ""}, Case{"standard error the terminal", " 2>/dev/tty"}}) {
    SCOPED_TRACE(k.what);
    fs::remove(ReportPath());
    // A shell with job control starts the program as a background job and
    // ends with its status (128 + the signal number when it was stopped).
    RunResult run =
        Run(c.program, {.wrapper = {"/bin/sh", "-c",
                                    std::string("set -m; stty tostop </dev/tty; \"$0\"") + k.redirect + " & wait $!"}});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Report(c.reportName), complete);
    EXPECT_EQ(run.output, foreground.output);
    if (*k.redirect == '\0') {
      EXPECT_EQ(run.errors, shown);
      EXPECT_EQ(run.display, "");
    } else {
      EXPECT_EQ(run.errors, "");
      EXPECT_EQ(run.display, shown) << "no clear-screen for a terminal this run is not in the foreground of";
    }
  }
}

// Where /dev/tty opens but is no terminal (here the null device mounted
// over it), the display is standard error and its messages reach it.
TEST_P(RunSafetyTest, ADevTtyThatIsNoTerminalLeavesTheDisplayOnStandardError) {
  const ProgramCase& c = GetParam();
  if (!RunningAsRoot()) GTEST_SKIP() << "mounting over /dev/tty needs root";
  const std::string unshare = FindTool("unshare");
  if (unshare.empty()) GTEST_SKIP() << "unshare is not installed";
  if (std::system((unshare + " -m /bin/sh -c 'mount --bind /dev/null /dev/tty' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no private mount namespace can be made here";
  }
  // No configuration file at all: the not-found message names the first.
  RunResult normal = Run(c.program, {.withTerminal = false});
  ASSERT_EQ(normal.status, 1);
  RunResult run =
      Run(c.program, {.wrapper = {unshare, "-m", "/bin/sh", "-c", "mount --bind /dev/null /dev/tty && exec \"$0\""}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, normal.output);
  EXPECT_EQ(run.errors, normal.errors);
  EXPECT_NE((run.output + run.errors).find("not found in current directory"), std::string::npos);
  EXPECT_EQ(run.display, "");
}

TEST_P(RunSafetyTest, ATerminalWithoutEscapeCodesGetsNone) {
  const ProgramCase& c = GetParam();
  c.layOutBoard(Work());
  RunResult withCodes = Run(c.program, {.output = Output::Terminal});
  ASSERT_EQ(withCodes.status, 0);
  ASSERT_TRUE(withCodes.display.starts_with(ClearScreen));
  for (const char* term : {"TERM", "TERM=", "TERM=dumb"}) {
    SCOPED_TRACE(term);
    RunResult run = Run(c.program, {.output = Output::Terminal, .environment = {term}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.display, withCodes.display.substr(ClearScreen.size()));
    EXPECT_EQ(run.display.find('\x1b'), std::string::npos);
  }
}

// A QUICKBBS folder whose name holds escape bytes, and a record file there
// that is too short: the read-error line names it with '?' for each
// control byte on the terminal, and byte for byte where it is redirected.
TEST_P(RunSafetyTest, ControlBytesOfAPathAreShownAsQuestionMarksOnTheTerminalOnly) {
  const ProgramCase& c = GetParam();
  const fs::path board = NewFolder("board\x1b[31m\x7f");
  c.layOutBoard(board);
  fs::resize_file(board / c.recordFile, c.recordSize - 1);
  const std::string path = Capitals((board / c.recordFile).string());
  std::string onTerminal = path;
  std::replace(onTerminal.begin(), onTerminal.end(), '\x1b', '?');
  std::replace(onTerminal.begin(), onTerminal.end(), '\x7f', '?');

  RunResult shown = Run(c.program, {.quickbbs = board.string(), .output = Output::Terminal});
  EXPECT_EQ(shown.status, 1);
  EXPECT_NE(shown.display.find(onTerminal + "\r\n"), std::string::npos) << shown.display;
  EXPECT_EQ(shown.display.find(path), std::string::npos);

  RunResult redirected = Run(c.program, {.quickbbs = board.string(), .withTerminal = false});
  EXPECT_EQ(redirected.status, 1);
  EXPECT_NE((redirected.output + redirected.errors).find(path + "\r\n"), std::string::npos);
  EXPECT_EQ((redirected.output + redirected.errors).find(onTerminal), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, RunSafetyTest, ::testing::ValuesIn(ProgramCases()),
                         [](const auto& info) { return info.param.program; });

}  // namespace
}  // namespace qbbs::test

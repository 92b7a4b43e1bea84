/*
 * Runs one program in a child process with a chosen environment, working directory, standard
 * streams and user, and collects its output, errors, terminal display and exit status. RunProgram
 * builds the argument and environment lists, forks, then reads the pseudo-terminal and pipes until
 * the child is reaped and the pipes have ended. The child goes through StartChild, whose steps
 * depend on their order, and either becomes the program or ends in ChildFail with status 127.
 * TakeFolderState separately records the regular files under a folder, for comparing two moments.
 */
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/e2e/program_run.h"

namespace qbbs::test {
namespace fs = std::filesystem;

namespace {

// Environment variables passed on besides QUICKBBS: none of the user's own,
// only what sanitizer builds read and what the test itself names.
std::vector<std::string> ChildEnvironment(const RunOptions& options) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  if (options.quickbbs) env.push_back("QUICKBBS=" + *options.quickbbs);
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  // The terminal is one that takes escape codes, unless the test names its
  // own TERM ("TERM=...") or none at all (the bare word "TERM").
  bool termGiven = false;
  for (const std::string& entry : options.environment) {
    if (entry == "TERM") {
      termGiven = true;
    } else {
      if (entry.rfind("TERM=", 0) == 0) termGiven = true;
      env.push_back(entry);
    }
  }
  if (!termGiven) env.push_back("TERM=xterm");
  return env;
}

// The message goes to whatever descriptor 2 is at that moment: the test's own standard error at
// first, the run's stream once StartChild has replaced it. _exit skips exit handlers and stdio
// flushing, which would act on the child's copy of the test process's state.
[[noreturn]] void ChildFail(const char* what) {
  dprintf(2, "test harness: %s: %s\n", what, std::strerror(errno));
  _exit(127);
}

void PlaceOn(int fd, const char* path, int flags) {
  int opened = open(path, flags, 0644);
  if (opened < 0) ChildFail(path);
  // With `fd` closed beforehand, open can return that very number; closing it then would undo the
  // placement.
  if (opened != fd) {
    if (dup2(opened, fd) < 0) ChildFail("dup2");
    close(opened);
  }
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(char* const* argv, const RunOptions& options, const char* terminal,
                             const std::string& outPath, int outWrite, int errWrite, char* const* envp) {
  setsid();
  int slave = -1;
  if (options.withTerminal) {
    slave = open(terminal, O_RDWR);  // the session's controlling terminal
    if (slave < 0) ChildFail("open terminal");
    ioctl(slave, TIOCSCTTY, 0);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);  // bytes pass unchanged: no CR added before LF
    tcsetattr(slave, TCSANOW, &raw);
  }
  if (chdir(options.workDir.c_str()) != 0) ChildFail("chdir");
  PlaceOn(0, "/dev/null", O_RDONLY);
  switch (options.output) {
    case Output::Terminal:
      if (slave < 0) ChildFail("terminal output without a terminal");
      dup2(slave, 1);
      break;
    case Output::File:
      PlaceOn(1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
      break;
    case Output::Pipe:
      if (dup2(outWrite, 1) < 0) ChildFail("dup2");
      break;
    case Output::DevFull:
      PlaceOn(1, "/dev/full", O_WRONLY);
      break;
    case Output::Closed:
      break;
  }
  if (dup2(options.errorsOnTerminal ? slave : errWrite, 2) < 0) ChildFail("dup2");
  // The slave was opened without close-on-exec and would stay open in the program; a number up to
  // 2 is by now a standard stream and has to stay.
  if (slave > 2) close(slave);
  if (options.fileSizeLimit >= 0) {
    // An ignored signal stays ignored across execve, so the program sees a failed write instead of
    // being killed: with a limit of 100, a write starting at offset 100 fails with EFBIG. Zero is
    // a valid limit; a negative value sets none.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.output == Output::Closed) close(1);
  if (options.stdinClosed) close(0);
  int errFd = -1;
  if (options.stderrClosed) {
    errFd = fcntl(2, F_DUPFD_CLOEXEC, 10);  // kept only to report a failed exec
    close(2);
  }
  if (options.unprivileged && geteuid() == 0) {
    const gid_t nobodyGroup = 65534;
    const uid_t nobody = 65534;
    // Groups go first and the user last, because after setuid the process may no longer change its
    // groups. Output file, terminal and working directory were opened or entered earlier, with
    // root's rights.
    if (setgroups(0, nullptr) != 0 || setgid(nobodyGroup) != 0 || setuid(nobody) != 0) ChildFail("setuid");
  }
  execve(argv[0], argv, envp);
  if (errFd >= 0) dup2(errFd, 2);
  ChildFail("execve");
}

// Appends what `fd` has ready to `to`; false at its end or on an error.
bool Drain(int fd, std::string& to) {
  char chunk[4096];
  ssize_t got = read(fd, chunk, sizeof chunk);
  if (got <= 0) return false;
  to.append(chunk, static_cast<std::size_t>(got));
  return true;
}

}  // namespace

RunResult RunProgram(const std::string& program, const RunOptions& options) {
  TempFolder captures;
  const std::string outPath = (captures.Path() / "stdout").string();

  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char terminal[128];
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      ptsname_r(master, terminal, sizeof terminal) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  int errPipe[2];
  // Close-on-exec keeps these descriptors out of programs started by other threads; a stray write
  // end there would delay the end of file that the loop below waits for.
  if (pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  int outPipe[2] = {-1, -1};
  if (options.output == Output::Pipe && pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");

  // The user "nobody" may not reach build/bin (a checkout in a private
  // folder, such as root's home): such runs start a copy of the program
  // from a folder of their own that every user can read.
  fs::path programPath = ProgramPath(program);
  std::optional<TempFolder> programCopy;
  if (options.unprivileged && RunningAsRoot()) {
    programCopy.emplace();
    fs::permissions(programCopy->Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
    fs::path copy = programCopy->Path() / programPath.filename();
    fs::copy_file(programPath, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    programPath = copy;
  }
  std::vector<std::string> args = options.wrapper;
  args.push_back(programPath.string());
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  // The pointers refer into `args`, which must stay unchanged until the fork. Building both lists
  // beforehand spares the child any allocation, which could deadlock if another thread held the
  // heap's lock.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) StartChild(argv.data(), options, terminal, outPath, outPipe[1], errPipe[1], envp.data());
  // While the parent held a write end, the matching read end would never report end of file and
  // the loop could not finish.
  close(errPipe[1]);
  if (outPipe[1] >= 0) close(outPipe[1]);

  RunResult result;
  int waitStatus = 0;
  bool exited = false;
  bool errorsOpen = true;
  bool outputOpen = outPipe[0] >= 0;
  std::string piped;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Each round waits up to 20 ms and drains what is ready; only a round without data looks at the
  // child. After the exit is noticed at least one more round runs, so text written to the terminal
  // just before it is still collected. The terminal has no end flag, as it can also report a
  // hang-up before the child has opened it.
  for (;;) {
    // A pipe at its end is polled as -1, which poll() passes over.
    pollfd ready[3] = {
        {master, POLLIN, 0}, {errorsOpen ? errPipe[0] : -1, POLLIN, 0}, {outputOpen ? outPipe[0] : -1, POLLIN, 0}};
    bool got = false;
    if (poll(ready, 3, 20) > 0) {
      if ((ready[0].revents & POLLIN) && Drain(master, result.display)) got = true;
      if (errorsOpen && (ready[1].revents & (POLLIN | POLLHUP))) {
        if (Drain(errPipe[0], result.errors)) {
          got = true;
        } else {
          errorsOpen = false;
        }
      }
      if (outputOpen && (ready[2].revents & (POLLIN | POLLHUP))) {
        if (Drain(outPipe[0], piped)) {
          got = true;
        } else {
          outputOpen = false;
        }
      }
      // No terminal open on the other side: nothing to read for now.
      if (!got && (ready[0].revents & (POLLHUP | POLLERR))) usleep(1000);
    }
    if (got) continue;
    if (exited && !errorsOpen && !outputOpen) break;
    // `exited` prevents a second waitpid or a kill on a process number that is already released. A
    // child killed at the 30 second deadline is reaped in a later round and reported with signal
    // 9.
    if (!exited && waitpid(pid, &waitStatus, WNOHANG) == pid) {
      exited = true;
    } else if (!exited && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
    }
  }
  close(master);
  close(errPipe[0]);
  if (outPipe[0] >= 0) close(outPipe[0]);

  if (WIFEXITED(waitStatus)) result.status = WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) result.signal = WTERMSIG(waitStatus);
  result.output = options.output == Output::Pipe ? piped : ReadBytes(outPath);
  return result;
}

namespace {

long long Nanoseconds(const timespec& time) {
  return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// The offset and bytes of every data extent of a large file.
std::string DataExtents(const fs::path& path) {
  std::string extents;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  off_t end = lseek(fd, 0, SEEK_END);
  // SEEK_DATA jumps to the next data and fails past the last, which ends the loop; SEEK_HOLE finds
  // where that extent stops. Where the file system reports holes, a file holding only 4096 bytes
  // at offset 1048576 gives "@1048576:" and those bytes, without the megabyte of zeros before
  // them.
  for (off_t data = lseek(fd, 0, SEEK_DATA); data >= 0 && data < end; data = lseek(fd, data, SEEK_DATA)) {
    off_t hole = lseek(fd, data, SEEK_HOLE);
    if (hole < 0) hole = end;
    extents.append("@").append(std::to_string(data)).append(":");
    std::string chunk(static_cast<std::size_t>(hole - data), '\0');
    if (pread(fd, chunk.data(), chunk.size(), data) != static_cast<ssize_t>(chunk.size())) {
      close(fd);
      throw std::runtime_error("cannot read " + path.string());
    }
    extents += chunk;
    data = hole;
  }
  close(fd);
  return extents;
}

}  // namespace

FolderState TakeFolderState(const fs::path& folder) {
  FolderState state;
  if (!fs::exists(folder)) return state;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    struct stat info {};
    if (stat(entry.path().c_str(), &info) != 0) continue;
    FileState file;
    file.size = info.st_size;
    file.bytes = info.st_size > LargeFileBytes ? DataExtents(entry.path()) : ReadBytes(entry.path());
    file.modifiedNs = Nanoseconds(info.st_mtim);
    // The change time moves even when a program writes a file and then sets its modification time
    // back.
    file.changedNs = Nanoseconds(info.st_ctim);
    state[fs::relative(entry.path(), folder).string()] = file;
  }
  return state;
}

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X characters in place, so the string must be writable and holds the
  // real path afterwards.
  std::string pattern = (fs::temp_directory_path() / "qbbs-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

bool RunningAsRoot() { return geteuid() == 0; }

bool TerminalAvailable() { return true; }

std::string FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  // Empty entries are passed over: in "/a::/b" the second turn has start and end both at 3 and
  // accepts nothing. The result is empty when no folder holds an executable of that name.
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

}  // namespace qbbs::test

#include "program_run.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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
  env.insert(env.end(), options.environment.begin(), options.environment.end());
  return env;
}

[[noreturn]] void ChildFail(const char* what) {
  dprintf(2, "test harness: %s: %s\n", what, std::strerror(errno));
  _exit(127);
}

void PlaceOn(int fd, const char* path, int flags) {
  int opened = open(path, flags, 0644);
  if (opened < 0) ChildFail(path);
  if (opened != fd) {
    if (dup2(opened, fd) < 0) ChildFail("dup2");
    close(opened);
  }
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(const std::string& binary, const RunOptions& options, const char* terminal,
                             const std::string& outPath, const std::string& errPath, char* const* envp) {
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
    case Output::DevFull:
      PlaceOn(1, "/dev/full", O_WRONLY);
      break;
    case Output::Closed:
      break;
  }
  PlaceOn(2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  if (slave > 2) close(slave);
  if (options.fileSizeLimit >= 0) {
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
  char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
  execve(binary.c_str(), argv, envp);
  if (errFd >= 0) dup2(errFd, 2);
  ChildFail("execve");
}

}  // namespace

RunResult RunProgram(const std::string& program, const RunOptions& options) {
  TempFolder captures;
  const std::string outPath = (captures.Path() / "stdout").string();
  const std::string errPath = (captures.Path() / "stderr").string();
  const std::string binary = ProgramPath(program).string();

  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
  const std::string terminal = ptsname(master);

  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) StartChild(binary, options, terminal.c_str(), outPath, errPath, envp.data());

  RunResult result;
  int waitStatus = 0;
  bool exited = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 20) > 0 && (ready.revents & POLLIN)) {
      char chunk[4096];
      ssize_t got = read(master, chunk, sizeof chunk);
      if (got > 0) {
        result.display.append(chunk, static_cast<std::size_t>(got));
        continue;
      }
    } else if (ready.revents & (POLLHUP | POLLERR)) {
      usleep(1000);  // no terminal open on the other side: nothing to read
    }
    if (exited) break;
    if (waitpid(pid, &waitStatus, WNOHANG) == pid) {
      exited = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
    }
  }
  close(master);

  if (WIFEXITED(waitStatus)) result.status = WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) result.signal = WTERMSIG(waitStatus);
  result.output = ReadBytes(outPath);
  result.errors = ReadBytes(errPath);
  return result;
}

FolderState TakeFolderState(const fs::path& folder) {
  FolderState state;
  if (!fs::exists(folder)) return state;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    struct stat info {};
    if (stat(entry.path().c_str(), &info) != 0) continue;
    FileState file;
    file.bytes = ReadBytes(entry.path());
    file.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    state[fs::relative(entry.path(), folder).string()] = file;
  }
  return state;
}

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "qbbs-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

bool RunningAsRoot() { return geteuid() == 0; }

bool TerminalAvailable() { return true; }

}  // namespace qbbs::test

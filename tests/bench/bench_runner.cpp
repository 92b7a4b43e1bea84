#include "tests/bench/bench_runner.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qbbs::bench {
namespace {

constexpr char Plain = 'r', Watched = 'w';

// The run's processes: `root` and, as each thread's children are listed,
// every process under it.
std::vector<pid_t> TreeOf(pid_t root) {
  std::vector<pid_t> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const std::string tasks = "/proc/" + std::to_string(tree[i]) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) continue;
    while (const dirent* task = readdir(folder)) {
      if (task->d_name[0] == '.') continue;
      std::ifstream children(tasks + '/' + task->d_name + "/children");
      for (pid_t child; children >> child;) tree.push_back(child);
    }
    closedir(folder);
  }
  return tree;
}

// The process's proportional share of its resident pages, in KiB; its whole
// resident size where the kernel gives no share; 0 once it has gone.
long ProportionalKiB(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
  }
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void TakeTreeSample(pid_t root, Sample& sample) {
  const std::vector<pid_t> tree = TreeOf(root);
  long kiB = 0;
  for (const pid_t pid : tree) kiB += ProportionalKiB(pid);
  sample.treeKiB = std::max(sample.treeKiB, kiB);
  sample.processes = std::max(sample.processes, static_cast<int>(tree.size()));
}

// Waits for `pid`; when `watched`, samples its tree until it ends, woken at
// once by its end (SIGCHLD is blocked, and taken here).
bool AwaitRun(pid_t pid, bool watched, const sigset_t& childEnded, int& status, rusage& usage, Sample& sample) {
  if (!watched) return wait4(pid, &status, 0, &usage) == pid;
  for (;;) {
    const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
    if (ended != 0) return ended == pid;
    TakeTreeSample(pid, sample);
    const timespec interval{0, WatchIntervalMs * 1'000'000L};
    sigtimedwait(&childEnded, nullptr, &interval);
  }
}

Sample RunHere(const std::vector<std::string>& command, bool watched) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  sigset_t childEnded, before;
  sigemptyset(&childEnded);
  sigaddset(&childEnded, SIGCHLD);
  sigprocmask(SIG_BLOCK, &childEnded, &before);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(126);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  Sample sample{-1, 0};
  const bool waited = pid > 0 && AwaitRun(pid, watched, childEnded, status, usage, sample);
  const auto end = std::chrono::steady_clock::now();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0};
  sample.ms = std::chrono::duration<double, std::milli>(end - start).count();
  sample.rssKiB = usage.ru_maxrss;
  return sample;
}

// The next command the bench sends, its first word how it is watched; empty
// when the bench is done.
std::vector<std::string> ReadCommand(FILE* in) {
  std::vector<std::string> command;
  std::string word;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    if (c != 0) {
      word += static_cast<char>(c);
    } else if (word.empty()) {
      break;
    } else {
      command.push_back(word);
      word.clear();
    }
  }
  return command;
}

Sample Run(const Runner& runner, char mode, const std::vector<std::string>& command) {
  std::string message(1, mode);
  message += '\0';
  for (const std::string& arg : command) message += arg + '\0';
  message += '\0';
  Sample sample{};
  if (write(runner.commands, message.data(), message.size()) != static_cast<ssize_t>(message.size()) ||
      read(runner.answers, &sample, sizeof sample) != sizeof sample || sample.ms < 0) {
    throw std::runtime_error(command[0] + " failed");
  }
  return sample;
}

}  // namespace

Runner StartRunner() {
  int toRunner[2], fromRunner[2];
  if (pipe(toRunner) != 0 || pipe(fromRunner) != 0) throw std::runtime_error("no pipe");
  if (fork() == 0) {
    close(toRunner[1]);
    close(fromRunner[0]);
    FILE* in = fdopen(toRunner[0], "r");
    for (;;) {
      std::vector<std::string> command = ReadCommand(in);
      if (command.size() < 2) _exit(0);
      const bool watched = command.front() == std::string(1, Watched);
      command.erase(command.begin());
      const Sample sample = RunHere(command, watched);
      if (write(fromRunner[1], &sample, sizeof sample) != sizeof sample) _exit(1);
    }
  }
  close(toRunner[0]);
  close(fromRunner[1]);
  return {toRunner[1], fromRunner[0]};
}

Sample RunOnce(const Runner& runner, const std::vector<std::string>& command) { return Run(runner, Plain, command); }

Sample RunWatched(const Runner& runner, const std::vector<std::string>& command) {
  return Run(runner, Watched, command);
}

}  // namespace qbbs::bench

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/platform_workers.h"

namespace qbbs::platform {
namespace {

SystemError LastError() { return SystemError{errno}; }

// Closes the ends of a pipe that are open.
void ClosePipe(const int (&ends)[2]) {
  for (const int fd : ends) {
    if (fd >= 0) close(fd);
  }
}

// The two pipes as the worker's standard input and output, so that it holds
// nothing of this run's own: whoever reads the run's output sees its end
// once the run ends, whatever a worker still does.
void PipesAsStandardStreams(int input, int output) {
  dup2(input, 0);
  dup2(output, 1);
  if (input > 1) close(input);
  if (output > 1) close(output);
}

}  // namespace

unsigned UsableProcessors() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
  const int count = CPU_COUNT(&usable);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

Result<Worker> StartWorker(const std::function<void(int input, int output)>& work, std::span<const int> inherited) {
  int tasks[2] = {-1, -1};
  int results[2] = {-1, -1};
  if (pipe(tasks) != 0) return LastError();
  if (pipe(results) != 0) {
    const SystemError error = LastError();
    ClosePipe(tasks);
    return error;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    const SystemError error = LastError();
    ClosePipe(tasks);
    ClosePipe(results);
    return error;
  }
  if (pid == 0) {
    for (const int fd : inherited) close(fd);
    close(tasks[1]);
    close(results[0]);
    PipesAsStandardStreams(tasks[0], results[1]);
    work(0, 1);
    _exit(0);
  }
  close(tasks[0]);
  close(results[1]);
  return Worker{pid, tasks[1], results[0]};
}

Result<ProcessEnd> WaitForProcess(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return LastError();
  }
  if (WIFEXITED(status)) return ProcessEnd{true, WEXITSTATUS(status), 0};
  return ProcessEnd{false, 0, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

Status KillProcess(int pid) {
  if (kill(pid, SIGKILL) != 0) return LastError();
  return {};
}

std::string SignalText(int signal) {
  const char* text = strsignal(signal);
  return text ? text : "an unknown signal";
}

Result<std::vector<bool>> WaitUntilReadable(std::span<const int> fds) {
  std::vector<pollfd> watched;
  for (const int fd : fds) watched.push_back({fd, POLLIN, 0});
  while (poll(watched.data(), watched.size(), -1) < 0) {
    if (errno != EINTR) return LastError();
  }
  std::vector<bool> readable;
  for (const pollfd& one : watched) readable.push_back(one.revents != 0);
  return readable;
}

Result<std::size_t> ReadSome(int fd, std::span<char> out) {
  for (;;) {
    const ssize_t got = read(fd, out.data(), out.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return LastError();
  }
}

}  // namespace qbbs::platform

#include "tests/bench/bench_runner.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qbbs::bench {
namespace {

Sample RunHere(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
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
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {-1, 0};
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0};
  return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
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
      if (command.empty()) _exit(0);
      const Sample sample = RunHere(command);
      if (write(fromRunner[1], &sample, sizeof sample) != sizeof sample) _exit(1);
    }
  }
  close(toRunner[0]);
  close(fromRunner[1]);
  return {toRunner[1], fromRunner[0]};
}

Sample RunOnce(const Runner& runner, const std::vector<std::string>& command) {
  std::string message;
  for (const std::string& arg : command) message += arg + '\0';
  message += '\0';
  Sample sample{};
  if (write(runner.commands, message.data(), message.size()) != static_cast<ssize_t>(message.size()) ||
      read(runner.answers, &sample, sizeof sample) != sizeof sample || sample.ms < 0) {
    throw std::runtime_error(command[0] + " failed");
  }
  return sample;
}

}  // namespace qbbs::bench

// Processes that do part of a run's work beside it, on POSIX systems:
// each forked from the program as it stands, so it starts with a heap of its
// own, and spoken to through a pipe each way. Windows has no fork: there a
// run does all of its work itself. Like the rest of the platform layer,
// each call gives back what happened and ends no process but the worker's
// own.
#pragma once

#ifndef _WIN32

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/system_result.h"

namespace qbbs::platform {

// How many processors this process may run on: those of its affinity mask,
// so that taskset and a container's limit count; at least 1.
unsigned UsableProcessors();

// A worker process and this side's ends of its two pipes.
struct Worker {
  int pid = -1;
  int toWorker = -1;    // what the worker reads as `input`
  int fromWorker = -1;  // what the worker writes as `output`
};

// Starts a process that runs `work(input, output)` and then ends with
// status 0 without running anything the program would run at its end
// (_exit). `input` and `output` are its standard input and output; its
// standard error is this process's. `inherited`: descriptors of this process that the worker is to
// close first (the ends of other workers' pipes), so that each pipe ends
// when this side closes it. Fails with a C library error number.
Result<Worker> StartWorker(const std::function<void(int input, int output)>& work, std::span<const int> inherited);

// How a process ended: its exit status, or the signal that ended it.
struct ProcessEnd {
  bool exited = false;
  int status = 0;
  int signal = 0;
};

// Waits for the process `pid`, a child of this one, to end. Fails with a
// C library error number.
Result<ProcessEnd> WaitForProcess(int pid);

// Ends the process `pid` at once (SIGKILL). Fails with a C library error
// number.
Status KillProcess(int pid);

// The system's name of a signal ("Killed" for SIGKILL).
std::string SignalText(int signal);

// Waits until one of `fds` at least can be read without blocking (or has
// reached its end) and says which, in the order given. Fails with a C
// library error number.
Result<std::vector<bool>> WaitUntilReadable(std::span<const int> fds);

// Reads what `fd` has now, up to out.size() bytes, waiting for some; 0 at
// its end. Fails with a C library error number.
Result<std::size_t> ReadSome(int fd, std::span<char> out);

}  // namespace qbbs::platform

#endif

// The processes that do `find`'s tasks beside the walk (POSIX): forked
// before the walk, each doing one task at a time, so that each reads one
// archive with the heap of one archive and the limits of one. A worker that
// dies gives its task's line and is replaced; the walk goes on.
#pragma once

#ifndef _WIN32

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/platform_workers.h"
#include "qbbsconf/find_task.h"

namespace qbbs {

class FindWorkers {
 public:
  // Up to `count` workers: fewer where the system starts no more.
  explicit FindWorkers(unsigned count);
  // Closes every worker's pipe and waits for it to end.
  ~FindWorkers();
  FindWorkers(const FindWorkers&) = delete;
  FindWorkers& operator=(const FindWorkers&) = delete;

  std::size_t Count() const { return workers_.size(); }
  bool AnyIdle() const;
  bool AnyBusy() const;
  // Gives `task`, the walk's item `item`, to an idle worker.
  void Give(std::uint64_t item, const FindTask& task);
  // Waits until a busy worker is done, and gives every result there is by
  // then with its item's number.
  std::vector<std::pair<std::uint64_t, TaskResult>> Collect();
  // Ends every worker at once, and waits for each to be gone.
  void Stop();

 private:
  struct Running {
    platform::Worker process;
    bool busy = false;
    std::uint64_t item = 0;
    FindTask task{};
    std::string received{};  // the result's bytes so far
  };

  // What a busy worker sent: its result once whole; `lost` when it ended
  // without one, or when what it sent cannot be had or is none (`wrong`
  // says which).
  struct Received {
    std::optional<TaskResult> result{};
    bool lost = false;
    std::string wrong{};
  };

  bool Start();
  Received Receive(Running& worker);
  // The line of the task of the worker `index`, which gave no result
  // (`wrong`: why what it sent is none; empty when it ended): the worker is
  // ended if it still runs, waited for and replaced.
  TaskResult Lost(std::size_t index, const std::string& wrong);
  void End(Running& worker, bool kill);

  std::vector<Running> workers_;
};

}  // namespace qbbs

#endif

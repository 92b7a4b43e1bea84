// Runs a bench's programs and measures each run's wall time and peak
// resident memory. A process's peak memory counts what it held before exec,
// so the runs are started by a small runner forked before the bench builds
// anything large: it reads a command (a word saying how it is watched, then
// the arguments, each ended by NUL, then an empty one), runs it and answers
// with its wall time and peak memory.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace qbbs::bench {

struct Sample {
  double ms;
  long rssKiB;  // the largest peak of one process, the run's or one it waited for
  // Watched runs only: the most that the run and every process under it held
  // at once, each process's proportional share of its resident pages (a
  // page that n processes share counts 1/n in each) added up, as sampled;
  // and the most processes seen in the tree at once.
  long treeKiB = 0;
  int processes = 0;
};

struct Runner {
  int commands = -1, answers = -1;
};

Runner StartRunner();

// One run of `command` (its program's path first), its standard streams on
// /dev/null; throws when it cannot be run or does not exit with status 0.
Sample RunOnce(const Runner& runner, const std::vector<std::string>& command);

// The same, the process tree's memory sampled every WatchIntervalMs while it
// runs (which costs the runner a little processor time).
constexpr int WatchIntervalMs = 2;
Sample RunWatched(const Runner& runner, const std::vector<std::string>& command);

template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace qbbs::bench

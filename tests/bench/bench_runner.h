// Runs a bench's programs and measures each run's wall time and peak
// resident memory. A process's peak memory counts what it held before exec,
// so the runs are started by a small runner forked before the bench builds
// anything large: it reads a command (arguments separated by NUL, ended by
// an empty one), runs it and answers with its wall time and peak memory.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace qbbs::bench {

struct Sample {
  double ms;
  long rssKiB;
};

struct Runner {
  int commands = -1, answers = -1;
};

Runner StartRunner();

// One run of `command` (its program's path first), its standard streams on
// /dev/null; throws when it cannot be run or does not exit with status 0.
Sample RunOnce(const Runner& runner, const std::vector<std::string>& command);

template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace qbbs::bench

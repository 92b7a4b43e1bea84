#include "tests/bench/core_rows.h"

#include <cstdio>
#include <sched.h>

namespace qbbs::bench {

std::vector<int> AllowedProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> allowed;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) allowed.push_back(cpu);
  }
  return allowed;
}

std::vector<int> ProcessorsFor(int cores, const std::vector<int>& allowed) {
  if (cores < 1 || static_cast<std::size_t>(cores) > allowed.size()) return {};
  return {allowed.begin(), allowed.begin() + cores};
}

std::string ProcessorList(const std::vector<int>& processors) {
  std::string list;
  for (std::size_t i = 0; i < processors.size();) {
    std::size_t last = i;
    while (last + 1 < processors.size() && processors[last + 1] == processors[last] + 1) ++last;
    if (!list.empty()) list += ',';
    list += std::to_string(processors[i]);
    if (last > i) list += '-' + std::to_string(processors[last]);
    i = last + 1;
  }
  return list;
}

std::string MissedHold(const CoreRow& row, double speedUp) {
  if (row.heldTo <= 0 || speedUp >= row.heldTo) return {};
  char line[160];
  std::snprintf(line, sizeof line,
                "find on %d cores is %.2f times as fast as on one, short of the %g times it is held to", row.cores,
                speedUp, row.heldTo);
  return line;
}

}  // namespace qbbs::bench

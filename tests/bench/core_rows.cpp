/*
 * Chooses the processors for a run on several cores and checks the speed-up it reached. IdleShares
 * compares two readings of the kernel's processor counters, and IdlestOf ranks the allowed
 * processors by those shares. ProcessorList then writes a choice as text. Both choosing functions
 * return an empty list when the count is below 1 or above what is allowed.
 */
#include "tests/bench/core_rows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace qbbs::bench {

std::vector<int> ProcessorsFor(int cores, const std::vector<int>& allowed) {
  if (cores < 1 || static_cast<std::size_t>(cores) > allowed.size()) return {};
  return {allowed.begin(), allowed.begin() + cores};
}

std::vector<int> IdlestOf(int cores, const std::vector<int>& allowed, const std::map<int, double>& idleShare) {
  if (cores < 1 || static_cast<std::size_t>(cores) > allowed.size()) return {};
  const auto idle = [&idleShare](int cpu) {
    const auto found = idleShare.find(cpu);
    return found == idleShare.end() ? 0.0 : found->second;
  };
  std::vector<int> ranked = allowed;
  // The stable sort keeps the order of `allowed` among equals, so ties go to the lower number when
  // `allowed` is ascending. Shares 0.5, 0.9, 0.5, 0.9 for processors 0 to 3 rank as 1, 3, 0, 2;
  // three cores give 0, 1, 3.
  std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) { return idle(a) > idle(b); });
  ranked.resize(static_cast<std::size_t>(cores));
  // ProcessorList joins only neighbours that follow each other in ascending order.
  std::sort(ranked.begin(), ranked.end());
  return ranked;
}

namespace {

// Running totals, meaningful only as the difference between two readings.
struct Times {
  unsigned long long idle = 0, total = 0;
};

// Each processor's idle and total time so far ("cpuN user nice system idle
// iowait irq softirq steal ..." in clock ticks).
std::map<int, Times> ProcessorTimes() {
  std::map<int, Times> times;
  std::ifstream stat("/proc/stat");
  for (std::string line; std::getline(stat, line);) {
    // The line that sums all processors has a blank after "cpu" and is skipped here.
    if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
    std::istringstream fields(line.substr(3));
    int cpu = 0;
    fields >> cpu;
    Times& t = times[cpu];
    unsigned long long value = 0;
    // Stops after steal: the guest times that follow are already counted in user and nice.
    for (int field = 0; field < 8 && fields >> value; ++field) {
      t.total += value;
      if (field == 3 || field == 4) t.idle += value;
    }
  }
  return times;
}

}  // namespace

std::map<int, double> IdleShares(int ms) {
  const std::map<int, Times> before = ProcessorTimes();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  std::map<int, double> shares;
  for (const auto& [cpu, after] : ProcessorTimes()) {
    const auto then = before.find(cpu);
    // Skips a processor that was not in the first reading or whose total did not grow, which also
    // avoids dividing by zero.
    if (then == before.end() || after.total <= then->second.total) continue;
    // Idle going from 1000 to 1015 while the total goes from 5000 to 5020 gives 15 / 20 = 0.75.
    shares[cpu] = static_cast<double>(after.idle - then->second.idle) / (after.total - then->second.total);
  }
  return shares;
}

std::string ProcessorList(const std::vector<int>& processors) {
  std::string list;
  for (std::size_t i = 0; i < processors.size();) {
    // For 0, 1, 3 the first run ends at index 1 and gives "0-1", then 3 stands alone: "0-1,3".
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

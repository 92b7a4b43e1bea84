// The rows of `qbbsconf find` on several cores in `make bench`: how many
// cores each is given (with taskset, the find taking as many workers as the
// processors it may use), which processors, and the speed-up over one core
// it is held to.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qbbs::bench {

struct CoreRow {
  int cores;
  double heldTo;  // the least speed-up over one core; 0: not held
};

inline constexpr CoreRow CoreRows[] = {{1, 0}, {2, 0}, {4, 3}, {8, 5}};

// The first `cores` of `allowed`; none when there are fewer.
std::vector<int> ProcessorsFor(int cores, const std::vector<int>& allowed);

// The `cores` of `allowed` that were the most idle, by `idleShare` (each
// processor's idle time over a while, as a share of it; one not in it
// counts as busy), lowest first; ties go to the lower number. None when
// `allowed` has fewer.
std::vector<int> IdlestOf(int cores, const std::vector<int>& allowed, const std::map<int, double>& idleShare);

// Each processor's idle share over the next `ms` milliseconds, as /proc/stat
// counts it; empty where it cannot be read.
std::map<int, double> IdleShares(int ms);

// The processors as taskset -c takes them: "0-3", "0,2,5-7".
std::string ProcessorList(const std::vector<int>& processors);

// Empty when `speedUp` meets the row's hold (or it has none), else the line
// that says it falls short.
std::string MissedHold(const CoreRow& row, double speedUp);

}  // namespace qbbs::bench

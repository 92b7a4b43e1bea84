// Times `qbbsconf find` over a collection of archives and board folders
// (core_collection) on 1, 2, 4 and 8 cores: each run under `taskset -c`
// with those of the processors this bench may use that were the most idle
// just before (/proc/stat over 100 ms), find taking as many workers
// as the processors it is given (its default, so the rows check that too).
// Each row gives the best and the median wall time of RUNS runs, the
// rows' runs taken in turn (forward, then backward) so that a change in
// the machine's load falls on every row; the speed-up is one core's best
// time over the row's best (and, beside it, the median of one core's time
// over the row's in each round). Beside each: the peak memory of the run, its
// workers' included (the most that its processes held at once, sampled),
// the largest single process's peak and the most processes seen at once.
// Before the timed runs, each row's output (standard output, standard error
// and status) is checked to be one core's.
//
// 4 cores are held to 3 times one core's speed and 8 cores to 5 times; a
// row that falls short fails the bench, saying so. A row that needs more
// processors than this process may use says so and is not timed or held.
//
// usage: cores_bench QBBSCONF SCRATCH [RUNS] [ARCHIVES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/bench/bench_runner.h"
#include "tests/bench/core_collection.h"
#include "tests/bench/core_rows.h"
#include "tests/support/external_tool.h"
#include "tests/support/processors.h"

namespace {

namespace fs = std::filesystem;
using qbbs::bench::CoreRow;
using qbbs::bench::CoreRows;
using qbbs::bench::Sample;

// How long each processor's idleness is looked at before a run.
constexpr int IdleSampleMs = 100;

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(in >> one >> five >> fifteen)) return "unknown";
  return one + ", " + five + ", " + fifteen;
}

struct Row {
  CoreRow row;
  std::vector<std::string> find;  // qbbsconf find ROOT
  std::vector<Sample> samples;
  std::vector<std::string> processors;  // of each sample, as taskset -c was given them
};

// The row's output beside one core's: empty when they are the same, else
// how they differ.
std::string OutputDifference(const qbbs::test::ToolRun& run, const qbbs::test::ToolRun& one) {
  if (run.status != one.status) return "status " + std::to_string(run.status) + ", not " + std::to_string(one.status);
  if (run.output != one.output) return "other standard output";
  if (run.errors != one.errors) return "other standard error";
  return {};
}

std::size_t BestRun(const Row& row) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < row.samples.size(); ++i) {
    if (row.samples[i].ms < row.samples[best].ms) best = i;
  }
  return best;
}

double BestMs(const Row& row) { return row.samples[BestRun(row)].ms; }

// The median over the rounds of one core's time over the row's in the same
// round.
double PairedSpeedUp(const Row& row, const Row& oneCore) {
  std::vector<double> ratios;
  for (std::size_t r = 0; r < row.samples.size(); ++r) ratios.push_back(oneCore.samples[r].ms / row.samples[r].ms);
  return qbbs::bench::Median(ratios);
}

// Prints the row; gives the line of its missed hold, or empty.
std::string PrintRow(const Row& row, const Row& oneCore) {
  std::vector<double> ms;
  long peakKiB = 0, largestKiB = 0;
  int processes = 0;
  for (const Sample& sample : row.samples) {
    ms.push_back(sample.ms);
    peakKiB = std::max(peakKiB, sample.treeKiB);
    largestKiB = std::max(largestKiB, sample.rssKiB);
    processes = std::max(processes, sample.processes);
  }
  const double best = BestMs(row), speedUp = BestMs(oneCore) / best;
  const std::string missed = qbbs::bench::MissedHold(row.row, speedUp);
  char held[32] = "-";
  if (row.row.heldTo > 0)
    std::snprintf(held, sizeof held, "%gx: %s", row.row.heldTo, missed.empty() ? "met" : "missed");
  std::printf("%-5d %4zu %9.1f %9.1f %8.2f %6.2f %9ld %11ld %9d  %-10s %s\n", row.row.cores, row.samples.size(), best,
              qbbs::bench::Median(ms), speedUp, PairedSpeedUp(row, oneCore), peakKiB, largestKiB, processes, held,
              row.processors[BestRun(row)].c_str());
  return missed;
}

void PrintCollection(const qbbs::bench::CoreCollection& collection) {
  for (const std::string& why : collection.leftOut) std::printf("find on several cores: %s left out\n", why.c_str());
  std::string kinds;
  for (const std::string& kind : collection.kinds) kinds += (kinds.empty() ? "" : ", ") + kind;
  std::printf("find on several cores over %d archives (%.1f MB: %s) and %d board folders, %d boards\n",
              collection.archives, collection.bytes / 1e6, kinds.c_str(), collection.folders, collection.boards);
}

// The rows that this process has the processors for, each run once with
// its output kept in `check` and held to one core's; the rows it has not
// are said, and those whose output differs are failures.
std::vector<Row> CheckedRows(const fs::path& taskset, const std::string& qbbsconf, const fs::path& root,
                             const fs::path& check, std::vector<std::string>& failures) {
  const std::vector<int> allowed = qbbs::test::AllowedProcessors();
  std::printf("this process may use %zu processors (%s); load average %s\n", allowed.size(),
              qbbs::bench::ProcessorList(allowed).c_str(), LoadAverage().c_str());
  fs::create_directories(check);
  std::vector<Row> rows;
  qbbs::test::ToolRun oneCore;
  for (const CoreRow& coreRow : CoreRows) {
    const std::vector<int> processors = qbbs::bench::ProcessorsFor(coreRow.cores, allowed);
    if (processors.empty()) {
      std::printf("%-5d not timed: this process may use only %zu processors%s\n", coreRow.cores, allowed.size(),
                  coreRow.heldTo > 0 ? ", so it is not held" : "");
      continue;
    }
    const std::vector<std::string> arguments = {"-c", qbbs::bench::ProcessorList(processors), qbbsconf, "find",
                                                root.string()};
    const qbbs::test::ToolRun run = qbbs::test::RunTool(taskset, arguments, check);
    if (rows.empty()) {
      if (run.status != 0) throw std::runtime_error("find on one core failed: " + run.errors);
      oneCore = run;
    } else if (const std::string difference = OutputDifference(run, oneCore); !difference.empty()) {
      failures.push_back("find on " + std::to_string(coreRow.cores) + " cores gives " + difference + " than on one");
      continue;
    }
    rows.push_back({coreRow, {qbbsconf, "find", root.string()}, {}, {}});
  }
  fs::remove_all(check);
  return rows;
}

// `runs` rounds, the rows taken forward, then backward; each run on the
// processors that were the most idle just before it, so that what other
// work there is on the machine falls on this bench as little as it can.
void TimeRows(const qbbs::bench::Runner& runner, const fs::path& taskset, std::vector<Row>& rows, int runs) {
  const std::vector<int> allowed = qbbs::test::AllowedProcessors();
  for (int round = 0; round < runs; ++round) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      Row& row = rows[round % 2 == 0 ? i : rows.size() - 1 - i];
      const std::string processors = qbbs::bench::ProcessorList(
          qbbs::bench::IdlestOf(row.row.cores, allowed, qbbs::bench::IdleShares(IdleSampleMs)));
      std::vector<std::string> command = {taskset.string(), "-c", processors};
      command.insert(command.end(), row.find.begin(), row.find.end());
      row.samples.push_back(qbbs::bench::RunWatched(runner, command));
      row.processors.push_back(processors);
    }
  }
}

int Bench(const std::string& qbbsconf, const fs::path& scratch, int runs, int archives) {
  const qbbs::bench::Runner runner = qbbs::bench::StartRunner();
  const fs::path taskset = qbbs::test::FindOnPath("taskset");
  if (taskset.empty()) throw std::runtime_error("no taskset on the PATH");
  const fs::path root = scratch / "collection";
  const qbbs::bench::CoreCollection collection = qbbs::bench::WriteCoreCollection(root, scratch / "packing", archives);
  PrintCollection(collection);
  if (collection.archives == 0) throw std::runtime_error("no archiver made any archive");
  std::vector<std::string> failures;
  std::vector<Row> rows = CheckedRows(taskset, qbbsconf, root, scratch / "check", failures);
  if (rows.empty()) throw std::runtime_error("this process may use no processor");
  TimeRows(runner, taskset, rows, runs);
  std::printf("%-5s %4s %9s %9s %8s %6s %9s %11s %9s  %-10s %s\n", "cores", "runs", "best ms", "median ms", "speed-up",
              "paired", "peak KiB", "largest KiB", "processes", "held to", "cpus of the best");
  for (const Row& row : rows) {
    if (const std::string missed = PrintRow(row, rows.front()); !missed.empty()) failures.push_back(missed);
  }
  std::printf(
      "load average at the end %s; speed-up: one core's best time over the row's (held); paired: the\n"
      "median over the rounds of one core's time over the row's in the same round; peak KiB: the run's\n"
      "processes together (proportional shares of their resident pages, sampled every %d ms); largest\n"
      "KiB: the largest peak of any one of them\n",
      LoadAverage().c_str(), qbbs::bench::WatchIntervalMs);
  fs::remove_all(scratch);
  for (const std::string& failure : failures) std::printf("make bench: %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: cores_bench QBBSCONF SCRATCH [RUNS] [ARCHIVES]\n");
    return 2;
  }
  const std::string qbbsconf = fs::absolute(argv[1]).string();
  const fs::path scratch = fs::absolute(argv[2]);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const int archives = argc > 4 ? std::max(10, std::atoi(argv[4])) : 320;
  try {
    return Bench(qbbsconf, scratch, runs, archives);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cores_bench: %s\n", error.what());
    return 1;
  }
}

// The pieces of `make bench` that its verdicts rest on: the memory of a run
// with its worker processes, and the rows of find on several cores.
#include "tests/bench/bench_runner.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bench/core_rows.h"
#include "tests/support/processors.h"

namespace qbbs::bench {
namespace {

// Three children and their parent each write 24 MiB of their own: the run
// held 96 MiB at once, though no one process held more than 24.
TEST(WatchedRun, AddsUpTheMemoryOfEveryProcessUnderTheRun) {
  const Runner runner = StartRunner();
  const Sample sample = RunWatched(runner, {QBBS_MEMORY_TREE_PROBE, "3", "24", "400"});
  EXPECT_GE(sample.treeKiB, 4 * 24 * 1024);
  EXPECT_LT(sample.treeKiB, 4 * 40 * 1024);
  EXPECT_EQ(sample.processes, 4);
  EXPECT_GE(sample.rssKiB, 24 * 1024);
  EXPECT_LT(sample.rssKiB, 2 * 24 * 1024);
  EXPECT_GE(sample.ms, 400);
}

TEST(WatchedRun, FailsWhereTheRunDoesAsAPlainRunDoes) {
  const Runner runner = StartRunner();
  EXPECT_THROW(RunWatched(runner, {QBBS_MEMORY_TREE_PROBE}), std::runtime_error);
  EXPECT_THROW(RunOnce(runner, {QBBS_MEMORY_TREE_PROBE}), std::runtime_error);
  // The runner goes on after a failed run.
  EXPECT_EQ(RunWatched(runner, {QBBS_MEMORY_TREE_PROBE, "0", "1", "0"}).processes, 1);
}

TEST(CoreRows, TakeTheFirstProcessorsAllowedOrNoneWhereTooFew) {
  const std::vector<int> allowed = {2, 3, 5, 8, 9};
  EXPECT_EQ(ProcessorsFor(1, allowed), std::vector<int>({2}));
  EXPECT_EQ(ProcessorsFor(4, allowed), std::vector<int>({2, 3, 5, 8}));
  EXPECT_EQ(ProcessorsFor(5, allowed), allowed);
  EXPECT_TRUE(ProcessorsFor(8, allowed).empty());
  EXPECT_TRUE(ProcessorsFor(2, {0}).empty());
}

TEST(CoreRows, TakeTheMostIdleProcessorsLowestFirst) {
  const std::vector<int> allowed = {0, 1, 2, 3};
  const std::map<int, double> idle = {{0, 0.1}, {1, 0.9}, {2, 0.5}, {3, 0.9}};
  EXPECT_EQ(IdlestOf(1, allowed, idle), std::vector<int>({1}));  // a tie goes to the lower number
  EXPECT_EQ(IdlestOf(2, allowed, idle), std::vector<int>({1, 3}));
  EXPECT_EQ(IdlestOf(3, allowed, idle), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(IdlestOf(4, allowed, idle), allowed);
  EXPECT_TRUE(IdlestOf(5, allowed, idle).empty());
  // Only those allowed; one whose idleness is unknown counts as busy.
  EXPECT_EQ(IdlestOf(2, {0, 2}, idle), std::vector<int>({0, 2}));
  EXPECT_EQ(IdlestOf(1, {4, 0}, idle), std::vector<int>({0}));
  EXPECT_EQ(IdlestOf(2, {5, 6, 7}, {}), std::vector<int>({5, 6}));
}

TEST(CoreRows, MeasureEveryProcessorAllowedIdleOrNot) {
  const std::map<int, double> idle = IdleShares(50);
  for (const int cpu : test::AllowedProcessors()) {
    ASSERT_TRUE(idle.contains(cpu)) << cpu;
    EXPECT_GE(idle.at(cpu), 0.0);
    EXPECT_LE(idle.at(cpu), 1.0);
  }
}

TEST(CoreRows, ListProcessorsAsTasksetTakesThem) {
  const struct {
    std::vector<int> processors;
    std::string list;
  } cases[] = {
      {{0}, "0"},
      {{0, 1}, "0-1"},
      {{0, 1, 2, 3, 4, 5, 6, 7}, "0-7"},
      {{0, 2, 5, 6, 7}, "0,2,5-7"},
      {{1, 3, 4, 9, 11, 12}, "1,3-4,9,11-12"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProcessorList(c.processors), c.list);
}

TEST(CoreRows, HoldFourCoresToThreeTimesAndEightToFiveTimesOneCore) {
  const struct {
    int cores;
    double speedUp;
    std::string missed;
  } cases[] = {
      {1, 1.0, ""},
      {2, 0.9, ""},  // not held
      {4, 3.0, ""},
      {4, 3.9, ""},
      {4, 2.95, "find on 4 cores is 2.95 times as fast as on one, short of the 3 times it is held to"},
      {8, 5.0, ""},
      {8, 4.99, "find on 8 cores is 4.99 times as fast as on one, short of the 5 times it is held to"},
      {8, 1.0, "find on 8 cores is 1.00 times as fast as on one, short of the 5 times it is held to"},
  };
  for (const auto& c : cases) {
    const CoreRow* row = nullptr;
    for (const CoreRow& r : CoreRows) {
      if (r.cores == c.cores) row = &r;
    }
    ASSERT_NE(row, nullptr) << c.cores;
    EXPECT_EQ(MissedHold(*row, c.speedUp), c.missed) << c.cores << " cores, " << c.speedUp;
  }
}

}  // namespace
}  // namespace qbbs::bench

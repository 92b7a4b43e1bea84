// The damage harness itself, over a reader whose outcome each flipped byte
// decides: a sweep fails for another board in checked bytes and for a
// silent skip, and for neither where the format keeps no check or the
// signature is gone.
#include "tests/support/damage_harness.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace qbbs {
namespace {

using test::Outcome;

// The outcome of a copy of eight zero bytes: the one the first changed byte
// is given in `byFlip`; the intact copy gives `intact`.
test::DamageReader ReaderOf(std::map<std::size_t, Outcome> byFlip, Outcome intact = Outcome::TrueBoard) {
  return [=](const test::Bytes& bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (bytes[at] != 0) return byFlip.contains(at) ? byFlip.at(at) : Outcome::Named;
    }
    return intact;
  };
}

test::DamagePlan PlanOf(test::DamageReader read) {
  return {"eight bytes", test::Bytes(8), test::ByteFlips(8), std::move(read), {{6, 8}}, {{0, 2}}};
}

// The failures that `run` adds, instead of adding them.
std::vector<std::string> FailuresOf(const std::function<void()>& run) {
  testing::TestPartResultArray results;
  {
    const testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    run();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i) messages.emplace_back(results.GetTestPartResult(i).message());
  return messages;
}

TEST(DamageHarness, CountsEachOutcomeWhereItFalls) {
  test::DamageCounts counts;
  const auto failures = FailuresOf([&] {
    counts = test::SweepDamage(PlanOf(ReaderOf({{0, Outcome::Silent},
                                                {1, Outcome::Named},
                                                {3, Outcome::TrueBoard},
                                                {6, Outcome::OtherBoard},
                                                {7, Outcome::TrueBoard}})));
  });
  EXPECT_TRUE(failures.empty()) << failures[0];
  EXPECT_EQ(counts.tried, 6u);
  EXPECT_EQ(counts.named, 3u);
  EXPECT_EQ(counts.trueBoard, 2u);
  EXPECT_EQ(counts.otherChecked, 0u);
  EXPECT_EQ(counts.otherUnchecked, 1u);
  EXPECT_EQ(counts.silent, 0u);
  EXPECT_EQ(counts.signature, 2u);
  EXPECT_EQ(counts.signatureSilent, 1u);
}

TEST(DamageHarness, FailsForEachFaultOfTheReader) {
  const struct {
    const char* name;
    test::DamageReader read;
    const char* failure;
  } cases[] = {
      {"another board in checked bytes", ReaderOf({{4, Outcome::OtherBoard}}),
       "eight bytes: byte 4 of 8 XOR 255 gives another board and no message"},
      {"a silent skip", ReaderOf({{5, Outcome::Silent}}), "eight bytes: byte 5 of 8 XOR 255 is passed over in silence"},
      {"another board where the signature is gone", ReaderOf({{1, Outcome::OtherBoard}}),
       "takes the signature away and gives another board"},
      {"the intact archive not its board", ReaderOf({}, Outcome::Named), "plan.read(plan.archive)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failures = FailuresOf([&] { test::SweepDamage(PlanOf(c.read)); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(c.failure), std::string::npos) << failures[0];
  }
}

}  // namespace
}  // namespace qbbs

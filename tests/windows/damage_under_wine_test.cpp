// The damage sweeps of ARJ and ARC, run by the Windows build under Wine on
// archives that arj and arc made on Linux (archives_under_wine_test.sh
// makes them and names their folder in QBBS_ERA_ARCHIVES): each bit of the
// headers, of the ends and of a spread of the rest flipped in turn, and
// the copy read from a file as export reads it: it gives the true board or
// a problem naming it, never another board by a flip of checked bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/support/damage_harness.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct DamageCase {
  const char* name;
  const char* archive;  // in QBBS_ERA_ARCHIVES
  test::ArchiveHeaders (*headers)(const Bytes&);
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

constexpr DamageCase kDamageCases[] = {
    {"ARJ0", "ARJ0.ARJ", test::ArjHeaders},         {"ARJ1", "ARJ1.ARJ", test::ArjHeaders},
    {"ARJ2", "ARJ2.ARJ", test::ArjHeaders},         {"ARJ3", "ARJ3.ARJ", test::ArjHeaders},
    {"ARJ4", "ARJ4.ARJ", test::ArjHeaders},         {"ARC", "ARC.ARC", test::ArcHeaders},
    {"ARCSTORE", "ARCSTORE.ARC", test::ArcHeaders}, {"ARCSQUASH", "ARCSQ.ARC", test::ArcHeaders},
};

class DamageUnderWine : public testing::TestWithParam<DamageCase> {};

TEST_P(DamageUnderWine, AFlippedBitGivesTheTrueBoardOrOneMessageNamingTheArchive) {
  const DamageCase& c = GetParam();
  const char* folder = std::getenv("QBBS_ERA_ARCHIVES");
  if (folder == nullptr) GTEST_SKIP() << "the archives are made by archives_under_wine_test.sh (QBBS_ERA_ARCHIVES)";
  std::ifstream in(fs::path(folder) / c.archive, std::ios::binary);
  const Bytes whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(whole.empty()) << c.archive;
  const test::ArchiveHeaders headers = c.headers(whole);
  const fs::path copy = fs::temp_directory_path() / ("qbbs-damaged-" + std::string(c.archive));
  const test::DamageCounts counts =
      test::SweepDamage({c.name, whole, test::BitFlips(test::HeaderBits(whole.size(), headers)),
                         test::ReadAsAFile(copy), headers.unchecked});
  std::error_code ignored;
  fs::remove(copy, ignored);
  EXPECT_EQ(counts.otherChecked, 0u);
  EXPECT_EQ(counts.silent, 0u);
  // Most of these archives' bytes are of members beside the board's, which
  // find passes over without decoding them: a flip there gives the true
  // board.
  EXPECT_GT(counts.named, 0u);
}

INSTANTIATE_TEST_SUITE_P(Packers, DamageUnderWine, testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qbbs

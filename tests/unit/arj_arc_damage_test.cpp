// Boards packed by the real arj and arc, each bit of every header and of
// the archive's first and last bytes flipped in turn, and bits spread over
// the packed bytes: the board that export takes from a damaged archive is
// the true one, or none and a message naming the archive. ARJ checks every
// header by its CRC-32 and every member by its own; ARC checks only each
// member's bytes by its CRC-16, so a flip that leaves a member's name
// another name cannot be told from an archive written so, and is only
// counted.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "tests/support/arc_streams.h"
#include "tests/support/damage_harness.h"
#include "tests/support/external_tool.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

using test::ArchiveHeaders;

struct DamageCase {
  const char* name;
  const char* tool;  // that must be on the PATH
  std::string command;
  const char* archive;
  ArchiveHeaders (*headers)(const Bytes&);
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

const std::vector<DamageCase>& DamageCases() {
  static const std::string arcFiles = " EVENTCFG.DAT FILECFG.DAT MSGCFG.DAT QUICKCFG.DAT README.TXT";
  static const std::vector<DamageCase> cases = {
      {"ArjStored", "arj", "arj a -y -r -m0 out.arj BBS", "out.arj", test::ArjHeaders},
      {"ArjMethod1", "arj", "arj a -y -r -m1 out.arj BBS", "out.arj", test::ArjHeaders},
      {"ArjMethod2", "arj", "arj a -y -r -m2 out.arj BBS", "out.arj", test::ArjHeaders},
      {"ArjMethod3", "arj", "arj a -y -r -m3 out.arj BBS", "out.arj", test::ArjHeaders},
      {"ArjFastest", "arj", "arj a -y -r -m4 out.arj BBS", "out.arj", test::ArjHeaders},
      {"ArcDefault", "arc", "cd BBS && arc a ../out.arc" + arcFiles, "out.arc", test::ArcHeaders},
      {"ArcStored", "arc", "cd BBS && arc as ../out.arc" + arcFiles, "out.arc", test::ArcHeaders},
      {"ArcSquashed", "arc", "cd BBS && arc aq ../out.arc" + arcFiles, "out.arc", test::ArcHeaders},
  };
  return cases;
}

class EraArchiveDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(EraArchiveDamage, AFlippedBitGivesTheTrueBoardOrOneMessageNamingTheArchive) {
  const DamageCase& c = GetParam();
  if (test::FindOnPath(c.tool).empty()) GTEST_SKIP() << "no " << c.tool << " on the PATH";
  const test::TemporaryFolder folder;
  test::WriteBoardFolder(folder.Path(), "this archive's notes\r\n");
  ASSERT_TRUE(test::RunIn(folder.Path(), c.command, folder.Path() / "packer.log"));
  const Bytes whole = test::ReadAll(folder.Path() / c.archive);
  ASSERT_FALSE(whole.empty());
  const ArchiveHeaders headers = c.headers(whole);
  ASSERT_EQ(headers.headers.size(), build::DemoBoardFiles().size() + 2 + (c.headers == test::ArjHeaders ? 1 : 0))
      << "the main header, one for each file and the note, the end";

  const test::DamageCounts counts =
      test::SweepDamage({c.name, whole, test::BitFlips(test::HeaderBits(whole.size(), headers)),
                         test::ReadAsAFile(folder.Path() / ("damaged-" + std::string(c.archive))), headers.unchecked});
  EXPECT_EQ(counts.otherChecked, 0u);
  EXPECT_EQ(counts.silent, 0u);
  EXPECT_GT(counts.named, counts.tried / 2);
}

INSTANTIATE_TEST_SUITE_P(Packers, EraArchiveDamage, testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qbbs

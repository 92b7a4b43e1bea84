// Archives made by the real tools, each byte of them flipped in turn (all
// its bits at once) and read as find reads a file: a file that still starts
// with its format's signature is that format, damaged or not, and is never
// passed over in silence. Each flip ends one of four ways, counted: passed
// over without a word, named as a problem, the true board, or another board
// without a word, which only a flip of a byte the format keeps no check of
// (an ARC member's name) may give. Only a flip that takes the signature away
// may leave a file that is passed over.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/arc_streams.h"
#include "tests/support/damage_harness.h"
#include "tests/support/external_tool.h"

namespace qbbs {
namespace {

using test::Bytes;

struct SweepCase {
  const char* name;
  std::vector<const char*> tools;  // that must be on the PATH
  std::string command;             // run in a folder holding BBS/; it makes `archive`
  const char* archive;
  // The bytes, [first, last), that the format's signature is made of.
  std::size_t signatureFrom;
  std::size_t signatureTo;
  // The bytes of the archive that no check of the format covers.
  std::vector<test::ByteRange> (*unchecked)(const Bytes&) = nullptr;
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

std::vector<test::ByteRange> ArcNames(const Bytes& arc) { return test::ArcHeaders(arc).unchecked; }

const std::vector<SweepCase>& SweepCases() {
  static const std::string arcFiles = " EVENTCFG.DAT FILECFG.DAT MSGCFG.DAT QUICKCFG.DAT README.TXT";
  static const std::vector<SweepCase> cases = {
      {"TarGzip", {"tar", "gzip"}, "tar --format=gnu -czf out.tgz BBS", "out.tgz", 0, 2},
      {"TarBzip2", {"tar", "bzip2"}, "tar --format=gnu -cjf out.tbz BBS", "out.tbz", 0, 3},
      {"CpioGzip",
       {"cpio", "gzip"},
       "find BBS | cpio --quiet -o -H newc -F out.cpio && gzip out.cpio",
       "out.cpio.gz",
       0,
       2},
#ifdef QBBS_LHASA
      // The method of the first header ("-lh5-").
      {"Lha", {"jlha"}, "jlha aq out.lzh BBS", "out.lzh", 2, 7},
      {"LhaLevel0", {"jlha"}, "jlha a0q out.lzh BBS", "out.lzh", 2, 7},
      {"LhaLevel1", {"jlha"}, "jlha a1q out.lzh BBS", "out.lzh", 2, 7},
#endif
      // ARC's mark and the first header's method.
      {"Arc", {"arc"}, "cd BBS && arc a ../out.arc" + arcFiles, "out.arc", 0, 2, ArcNames},
      {"Arj", {"arj"}, "arj a -y -r out.arj BBS", "out.arj", 0, 2},
  };
  return cases;
}

class DamageSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(DamageSweep, NoFlippedByteLeavesAFileOfTheFormatPassedOverInSilence) {
  const SweepCase& c = GetParam();
  for (const char* tool : c.tools) {
    if (test::FindOnPath(tool).empty()) GTEST_SKIP() << "no " << tool << " on the PATH";
  }
  const test::TemporaryFolder folder;
  test::WriteBoardFolder(folder.Path(), "this archive's notes\r\n");
  ASSERT_TRUE(test::RunIn(folder.Path(), c.command, folder.Path() / "packer.log"));
  const Bytes whole = test::ReadAll(folder.Path() / c.archive);
  ASSERT_GT(whole.size(), c.signatureTo);

  const test::DamageCounts counts =
      test::SweepDamage({c.name,
                         whole,
                         test::ByteFlips(whole.size()),
                         test::ReadInMemory(),
                         c.unchecked ? c.unchecked(whole) : std::vector<test::ByteRange>{},
                         {{c.signatureFrom, c.signatureTo}}});
  EXPECT_EQ(counts.silent, 0u);
  EXPECT_EQ(counts.otherChecked, 0u);
  EXPECT_GT(counts.named, counts.tried / 2);
}

INSTANTIATE_TEST_SUITE_P(Packers, DamageSweep, testing::ValuesIn(SweepCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qbbs

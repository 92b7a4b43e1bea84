// Archives made by the real tools, each byte of them flipped in turn (all
// its bits at once) and read as find reads a file: a file that still starts
// with its format's signature is that format, damaged or not, and is never
// passed over in silence. Each flip ends one of four ways, counted: passed
// over without a word, named as a problem, the true board, or another board
// without a word. Only a flip that takes the signature away may leave a file
// that is passed over.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/archive_reader.h"
#include "tests/support/arc_streams.h"
#include "tests/support/external_tool.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct SweepCase {
  const char* name;
  std::vector<const char*> tools;  // that must be on the PATH
  std::string command;             // run in a folder holding BBS/; it makes `archive`
  const char* archive;
  // The bytes, [first, last), that the format's signature is made of.
  std::size_t signatureFrom;
  std::size_t signatureTo;
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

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
      {"Arc", {"arc"}, "cd BBS && arc a ../out.arc" + arcFiles, "out.arc", 0, 2},
      {"Arj", {"arj"}, "arj a -y -r out.arj BBS", "out.arj", 0, 2},
  };
  return cases;
}

Board DemoBoard() {
  return {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(), build::DemoEventFile()};
}

// What find makes of a file: nothing said (no archive, or one that gave
// neither a board nor a problem), a line naming it, or boards.
enum class Outcome { Silent, Named, TrueBoard, OtherBoard };

Outcome OutcomeOf(const ArchiveContents& contents) {
  if (!contents.isArchive) return Outcome::Silent;
  if (!contents.failure.empty() || !contents.problems.empty()) return Outcome::Named;
  if (contents.boards.empty()) return Outcome::Silent;
  if (contents.boards.size() == 1 && contents.boards[0].board == DemoBoard()) return Outcome::TrueBoard;
  return Outcome::OtherBoard;
}

class DamageSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(DamageSweep, NoFlippedByteLeavesAFileOfTheFormatPassedOverInSilence) {
  const SweepCase& c = GetParam();
  for (const char* tool : c.tools) {
    if (test::FindOnPath(tool).empty()) GTEST_SKIP() << "no " << tool << " on the PATH";
  }
  const test::TemporaryFolder folder;
  fs::create_directories(folder.Path() / "BBS");
  for (const build::BoardFile& file : build::DemoBoardFiles()) folder.Write("BBS/" + file.name, file.bytes);
  const std::string note = "this archive's notes\r\n";
  folder.Write("BBS/README.TXT", Bytes(note.begin(), note.end()));
  ASSERT_TRUE(test::RunIn(folder.Path(), c.command, folder.Path() / "packer.log"));
  const Bytes whole = test::ReadAll(folder.Path() / c.archive);
  ASSERT_GT(whole.size(), c.signatureTo);
  ASSERT_EQ(OutcomeOf(ReadArchiveBytes(whole)), Outcome::TrueBoard);

  std::size_t counts[4] = {}, signatureGone = 0;
  for (std::size_t at = 0; at < whole.size(); ++at) {
    Bytes damaged = whole;
    damaged[at] ^= 0xFF;
    const Outcome outcome = OutcomeOf(ReadArchiveBytes(damaged));
    if (at >= c.signatureFrom && at < c.signatureTo) {
      ++signatureGone;
      EXPECT_NE(outcome, Outcome::OtherBoard) << "byte " << at;
      continue;
    }
    ++counts[static_cast<int>(outcome)];
    EXPECT_NE(outcome, Outcome::Silent) << c.name << ": byte " << at << " of " << whole.size()
                                        << " flipped is passed over in silence";
  }
  std::cout << c.name << ": " << whole.size() << " bytes, " << signatureGone << " flips of the signature; of the "
            << whole.size() - signatureGone << " others " << counts[0] << " passed over in silence, " << counts[1]
            << " named, " << counts[2] << " the true board, " << counts[3] << " another board\n";
}

INSTANTIATE_TEST_SUITE_P(Packers, DamageSweep, testing::ValuesIn(SweepCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qbbs

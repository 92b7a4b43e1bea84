// qbbsconf on boards kept in ARJ and ARC archives made by the real arj and
// arc: `export` gives the document of the unpacked folder, members that
// cannot be read are named, and `find` lists each board, names a damaged
// archive and passes over files that only start as these archives do.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/dos_program.h"
#include "tests/support/external_tool.h"
#include "tests/support/output_lines.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 pick(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(pick());
  return bytes;
}

// How an archive of the demo board is made, in a folder that holds the
// board in BBS/ beside a note.
struct Packer {
  const char* label;
  const char* tool;
  std::vector<std::string> arguments;
  const char* archive;
  const char* inside;  // the board's folder in the archive
};

const std::vector<Packer>& Packers() {
  static const std::vector<Packer> packers = {
      {"ArjStored", "arj", {"a", "-y", "-r", "-m0", "board.arj", "BBS"}, "board.arj", "BBS"},
      {"ArjMethod1", "arj", {"a", "-y", "-r", "-m1", "board.arj", "BBS"}, "board.arj", "BBS"},
      {"ArjMethod2", "arj", {"a", "-y", "-r", "-m2", "board.arj", "BBS"}, "board.arj", "BBS"},
      {"ArjMethod3", "arj", {"a", "-y", "-r", "-m3", "board.arj", "BBS"}, "board.arj", "BBS"},
      {"ArjFastest", "arj", {"a", "-y", "-r", "-m4", "board.arj", "BBS"}, "board.arj", "BBS"},
      // arc keeps no folders: its board is at the archive's root.
      {"ArcDefault",
       "sh",
       {"-c", "cd BBS && arc a ../board.arc EVENTCFG.DAT FILECFG.DAT MSGCFG.DAT QUICKCFG.DAT README.TXT"},
       "board.arc",
       "."},
      {"ArcStored",
       "sh",
       {"-c", "cd BBS && arc as ../board.arc EVENTCFG.DAT FILECFG.DAT MSGCFG.DAT QUICKCFG.DAT README.TXT"},
       "board.arc",
       "."},
  };
  return packers;
}

void PrintTo(const Packer& packer, std::ostream* out) { *out << packer.label; }

std::string WhyNot(const Packer& packer) {
  const std::string needed = packer.tool == std::string("sh") ? "arc" : packer.tool;
  return FindOnPath(needed).empty() ? "no " + needed + " on the PATH" : "";
}

class EraArchiveTest : public QbbsconfFixture {
 protected:
  // The demo board in BBS/ of a fresh folder, packed by `packer`: the
  // archive's path.
  fs::path Packed(const Packer& packer, const std::string& folder = "packing") {
    const fs::path root = NewFolder(folder);
    fs::create_directories(root / "BBS");
    PutDemoBoard(root / "BBS");
    Put(root / "BBS" / "README.TXT", Bytes{'h', 'i', '\r', '\n'});
    const ToolRun made = RunTool(FindOnPath(packer.tool), packer.arguments, root);
    EXPECT_EQ(made.status, 0) << made.errors;
    return root / packer.archive;
  }
};

class EraArchiveExport : public EraArchiveTest, public testing::WithParamInterface<Packer> {};

TEST_P(EraArchiveExport, TheDocumentIsThatOfTheUnpackedFolder) {
  if (const std::string why = WhyNot(GetParam()); !why.empty()) GTEST_SKIP() << why;
  const fs::path archive = Packed(GetParam());
  const fs::path unpacked = NewFolder("unpacked");
  PutDemoBoard(unpacked);
  const RunResult folder = Qbbsconf({"export", unpacked.string()});
  ASSERT_EQ(folder.status, 0) << folder.errors;
  for (const std::string& operand : {archive.string(), archive.string() + ":" + GetParam().inside}) {
    const RunResult r = Qbbsconf({"export", operand});
    EXPECT_EQ(r.status, 0) << operand;
    EXPECT_EQ(r.errors, "") << operand;
    EXPECT_EQ(r.output, folder.output) << operand;
  }
}

INSTANTIATE_TEST_SUITE_P(Packers, EraArchiveExport, testing::ValuesIn(Packers()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(EraArchiveTest, GarbledAndSplitBoardFilesAreNamedAndTheBoardIsNotGiven) {
  if (FindOnPath("arj").empty()) GTEST_SKIP() << "no arj on the PATH";
  const fs::path garbled = Packed({"", "arj", {"a", "-y", "-r", "-gSECRET", "g.arj", "BBS"}, "g.arj", ""}, "garbled");
  const fs::path volumes = Packed({"", "arj", {"a", "-y", "-r", "-m0", "-v30K", "v.arj", "BBS"}, "v.arj", ""}, "split");
  const std::string g = garbled.string(), v = volumes.string();
  const struct {
    std::string path;
    std::vector<std::string> errors;
  } cases[] = {
      // The garbled board files in one line, as for any encrypted archive.
      {g, {g + ": encrypted, not read: BBS/EVENTCFG.DAT, BBS/FILECFG.DAT, BBS/MSGCFG.DAT, BBS/QUICKCFG.DAT"}},
      // The first volume, whose main header flags a volume that another
      // follows, is named as a part before any member is looked at.
      {v, {v + ": cannot be read: part 1 of a multi-volume archive: not read"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const RunResult r = Qbbsconf({"export", c.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    std::vector<std::string> errors = Lines(r.errors);
    // Whatever follows the members named says that no board is given.
    ASSERT_GE(errors.size(), c.errors.size()) << r.errors;
    errors.resize(c.errors.size());
    for (std::string& line : errors) line = line.substr(line.find(' ') + 1);
    EXPECT_EQ(errors, c.errors);
  }
}

// arj's own self-extracting archive (on Unix its program is an ELF one),
// and LHA and ARC archives after a DOS program, which lhasa and arc list:
// each is found past the program, as those tools find it.
TEST_F(EraArchiveTest, SelfExtractingArchivesAreReadPastTheirProgram) {
  for (const char* tool : {"arj", "arc", "jlha", "lhasa"}) {
    if (FindOnPath(tool).empty()) GTEST_SKIP() << "no " << tool << " on the PATH";
  }
  const fs::path walked = NewFolder("walked");
  const fs::path arj = walked / "ARJSFX.EXE";
  fs::rename(Packed({"", "arj", {"a", "-y", "-r", "-je", "board", "BBS"}, "board", ""}, "arj"), arj);
  std::vector<fs::path> made = {arj};
#ifdef QBBS_LHASA
  // Level 1 headers, as LHA's self-extractor writes them.
  const fs::path lha =
      Packed({"",
              "jlha",
              {"a1q", "board.lzh", "BBS/EVENTCFG.DAT", "BBS/FILECFG.DAT", "BBS/MSGCFG.DAT", "BBS/QUICKCFG.DAT"},
              "board.lzh",
              ""},
             "lha");
  Put(walked / "LHASFX.EXE", AfterDosProgram(FileBytes(lha)));
  const ToolRun listed = RunTool(FindOnPath("lhasa"), {"l", (walked / "LHASFX.EXE").string()}, walked);
  ASSERT_EQ(listed.status, 0) << "lhasa lists the archive past the program: " << listed.errors;
  made.push_back(walked / "LHASFX.EXE");
#endif
  const fs::path arc = Packed(Packers()[5], "arc");
  Put(walked / "ARCSFX.EXE", AfterDosProgram(FileBytes(arc)));
  const ToolRun listedArc = RunTool(FindOnPath("arc"), {"l", (walked / "ARCSFX.EXE").string()}, walked);
  ASSERT_NE(std::string(listedArc.output.begin(), listedArc.output.end()).find("QUICKCFG.DAT"), std::string::npos)
      << "arc lists the archive past the program";
  made.push_back(walked / "ARCSFX.EXE");
  std::sort(made.begin(), made.end());

  const RunResult found = Qbbsconf({"find", walked.string()});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.errors, "");
  const std::vector<std::string> lines = Lines(found.output);
  ASSERT_EQ(lines.size(), made.size()) << found.output.substr(0, 2000);
  const fs::path unpacked = NewFolder("unpacked");
  PutDemoBoard(unpacked);
  const RunResult folder = Qbbsconf({"export", unpacked.string()});
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(made[i]);
    EXPECT_NE(lines[i].find("\"path\": \"" + made[i].string() + "\""), std::string::npos);
    const RunResult exported = Qbbsconf({"export", made[i].string()});
    EXPECT_EQ(exported.status, 0) << exported.errors;
    EXPECT_EQ(exported.output, folder.output);
  }
}

TEST_F(EraArchiveTest, FindListsEachBoardAndNamesOnlyWhatHasASignature) {
  for (const char* tool : {"arj", "arc"}) {
    if (FindOnPath(tool).empty()) GTEST_SKIP() << "no " << tool << " on the PATH";
  }
  const fs::path root = NewFolder("collection");
  const std::string r = root.string();
  fs::copy_file(Packed(Packers()[1], "p1"), root / "m1.arj");
  fs::copy_file(Packed(Packers()[4], "p4"), root / "m4.arj");
  fs::copy_file(Packed(Packers()[5], "p5"), root / "crunched.arc");
  // Random bytes after each mark: no archive, passed over as any file is.
  Bytes arcLike = RandomBytes(5000, 1);
  arcLike[0] = 0x1A;
  Put(root / "random.arc", arcLike);
  Bytes arjLike = RandomBytes(5000, 2);
  arjLike[0] = 0x60;
  arjLike[1] = 0xEA;
  Put(root / "random.arj", arjLike);
  // A first header that is one, then no next header; an ARJ main header
  // whose CRC-32 fails.
  Bytes cutArc = FileBytes(root / "crunched.arc");
  cutArc[29 + (cutArc[15] | cutArc[16] << 8)] = 'x';
  Put(root / "damaged.arc", cutArc);
  Bytes badArj = FileBytes(root / "m1.arj");
  badArj[12] ^= 0x01;
  Put(root / "damaged.arj", badArj);

  const RunResult found = Qbbsconf({"find", r});
  EXPECT_EQ(found.status, 1);
  const std::vector<std::string> lines = Lines(found.output);
  ASSERT_EQ(lines.size(), 3u) << found.output.substr(0, 1000);
  const std::string locations[] = {r + "/crunched.arc:.", r + "/m1.arj:BBS", r + "/m4.arj:BBS"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find("\"location\": \"" + locations[i] + "\""), std::string::npos) << lines[i].substr(0, 200);
  }
  const std::size_t at = 29 + (cutArc[15] | cutArc[16] << 8);
  EXPECT_EQ(found.errors, "qbbsconf: " + r +
                              "/damaged.arc: cannot be read: damaged ARC archive: no header mark (0x1A) at offset " +
                              std::to_string(at) + "\n" + "qbbsconf: " + r +
                              "/damaged.arj: cannot be read: damaged ARJ archive: the main header's CRC-32 does not "
                              "match\n");
  for (const char* name : {"random.arc", "random.arj"}) {
    const RunResult r1 = Qbbsconf({"find", (root / name).string()});
    EXPECT_EQ(r1.status, 0) << name;
    EXPECT_EQ(r1.output, "") << name;
    EXPECT_EQ(r1.errors, "") << name;
  }
}

// A member of more zeros than an archive may decode in all, beside the
// board: it is neither a board file nor an archive, so it is passed over by
// its packed size, and the board is read.
TEST_F(EraArchiveTest, AMemberLargerThanTheLimitBesideTheBoardIsPassedOverUndecoded) {
  const std::uintmax_t zeros = (std::uintmax_t{256} << 20) + (std::uintmax_t{20} << 20);
  const struct {
    const char* label;
    const char* tool;
    std::string command;
    const char* archive;
    const char* inside;
  } cases[] = {
      {"ARJ", "arj", "cd in && HOME=.. arj a -y -r -m1 ../big.arj '*'", "big.arj", "BBS"},
      {"ARC", "arc", "cd in/BBS && arc a ../../big.arc *.DAT ../ZEROS.BIN", "big.arc", "."},
  };
  const fs::path unpacked = NewFolder("unpacked");
  PutDemoBoard(unpacked);
  const RunResult folder = Qbbsconf({"export", unpacked.string()});
  ASSERT_EQ(folder.status, 0) << folder.errors;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (FindOnPath(c.tool).empty()) GTEST_SKIP() << "no " << c.tool << " on the PATH";
    const fs::path root = NewFolder(std::string("big-") + c.label);
    fs::create_directories(root / "in" / "BBS");
    PutDemoBoard(root / "in" / "BBS");
    { std::ofstream(root / "in" / "ZEROS.BIN", std::ios::binary).flush(); }
    fs::resize_file(root / "in" / "ZEROS.BIN", zeros);  // sparse: no disk is taken
    const ToolRun made = RunTool(FindOnPath("sh"), {"-c", c.command}, root);
    ASSERT_EQ(made.status, 0) << made.errors << std::string(made.output.begin(), made.output.end());
    const fs::path archive = root / c.archive;
    const RunResult r = Qbbsconf({"export", archive.string() + ":" + c.inside});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.output, folder.output);
  }
}

// The bytes that the members of ARJ archives decode count towards the
// outermost archive's limit, though each ARJ archive inside it decodes
// less: two of five tar archives of 30 MiB each are 300 MiB.
TEST_F(EraArchiveTest, WhatTheMembersOfArjArchivesDecodeAddsUpAgainstTheLimit) {
  for (const char* tool : {"arj", "tar", "zip"}) {
    if (FindOnPath(tool).empty()) GTEST_SKIP() << "no " << tool << " on the PATH";
  }
  const fs::path root = NewFolder("sums");
  fs::create_directories(root / "BBS");
  PutDemoBoard(root / "BBS");
  { std::ofstream(root / "zeros", std::ios::binary).flush(); }
  fs::resize_file(root / "zeros", std::uintmax_t{30} << 20);
  const std::string script =
      "tar cf zeros.tar zeros && rm zeros && for i in 1 2 3 4 5; do cp zeros.tar T$i.TAR && "
      "HOME=. arj a -y -m1 A.ARJ T$i.TAR >/dev/null && HOME=. arj a -y -m1 B.ARJ T$i.TAR >/dev/null && "
      "rm T$i.TAR || exit 1; done && zip -q -r outer.zip A.ARJ B.ARJ BBS";
  const ToolRun made = RunTool(FindOnPath("sh"), {"-c", script}, root);
  ASSERT_EQ(made.status, 0) << made.errors;
  const RunResult whole = Qbbsconf({"export", (root / "outer.zip").string() + ":BBS"});
  EXPECT_EQ(whole.status, 1);
  EXPECT_NE(whole.errors.find("more than 256 MiB inflated, the limit for one archive"), std::string::npos)
      << whole.errors;
  // Each alone is within it.
  const RunResult one = Qbbsconf({"find", (root / "A.ARJ").string()});
  EXPECT_EQ(one.status, 0) << one.errors;
}

}  // namespace
}  // namespace qbbs::test

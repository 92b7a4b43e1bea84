// Links among the members of an archive made by the real archivers: a board
// file that is a hard link holds the bytes of the file it links to, and one
// that is a symbolic link those of the member it leads to, as unpacking the
// archive would leave them; a link that leads out of the archive is named,
// never passed over.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/archived_board.h"
#include "tests/support/archive_builder.h"
#include "tests/support/external_tool.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;

enum class Link { Hard, Symbolic, SymbolicOut };

struct LinkCase {
  const char* name;
  Link link;
  const char* tool;
  std::vector<std::string> arguments;  // run in a folder holding ONE/ and TWO/; they make `archive`
  const char* archive;
  const char* helper = nullptr;  // a further program the tool runs
};

const std::vector<LinkCase>& LinkCases() {
  static const std::vector<LinkCase> cases = {
      {"GnuTarHard", Link::Hard, "tar", {"--format=gnu", "-cf", "out.tar", "ONE", "TWO"}, "out.tar"},
      {"PaxTarHard", Link::Hard, "tar", {"--format=pax", "-cf", "out.tar", "ONE", "TWO"}, "out.tar"},
      {"CpioNewcHard",
       Link::Hard,
       "sh",
       {"-c", "find ONE TWO | cpio --quiet -o -H newc >out.cpio"},
       "out.cpio",
       "cpio"},
      {"CpioOdcHard", Link::Hard, "sh", {"-c", "find ONE TWO | cpio --quiet -o -H odc >out.cpio"}, "out.cpio", "cpio"},
      {"GnuTarSymbolic", Link::Symbolic, "tar", {"--format=gnu", "-cf", "out.tar", "ONE", "TWO"}, "out.tar"},
      {"ZipSymbolic", Link::Symbolic, "zip", {"-q", "-r", "--symlinks", "out.zip", "TWO", "ONE"}, "out.zip"},
      {"CpioSymbolic",
       Link::Symbolic,
       "sh",
       {"-c", "find TWO ONE | cpio --quiet -o -H newc >out.cpio"},
       "out.cpio",
       "cpio"},
      {"GnuTarSymbolicOut", Link::SymbolicOut, "tar", {"--format=gnu", "-cf", "out.tar", "ONE", "TWO"}, "out.tar"},
      {"ZipSymbolicOut", Link::SymbolicOut, "zip", {"-q", "-r", "--symlinks", "out.zip", "ONE", "TWO"}, "out.zip"},
  };
  return cases;
}

class ArchiveLinkTest : public testing::TestWithParam<LinkCase> {};

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Board ONE is the demo board; board TWO has the same files but for its
// events, which are ONE's own file by a link.
TEST_P(ArchiveLinkTest, ABoardFileThatIsALinkHoldsWhatUnpackingGives) {
  const LinkCase& c = GetParam();
  const fs::path tool = test::FindOnPath(c.tool);
  if (tool.empty()) GTEST_SKIP() << c.tool << " is not installed";
  if (c.helper && test::FindOnPath(c.helper).empty()) GTEST_SKIP() << c.helper << " is not installed";
  const test::TemporaryFolder folder;
  const Board demo = {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(),
                      build::DemoEventFile()};
  for (const char* board : {"ONE", "TWO"}) {
    fs::create_directory(folder.Path() / board);
    for (std::size_t i = 0; i < BoardFileKinds.size(); ++i) {
      if (std::string(board) == "TWO" && i + 1 == BoardFileKinds.size()) continue;
      WriteFile(folder.Path() / board / BoardFileKinds[i].fileName, *demo[i]);
    }
  }
  const fs::path events = folder.Path() / "TWO" / BoardFileKinds.back().fileName;
  const fs::path outside = folder.Path() / "events.bin";
  WriteFile(outside, *demo.back());
  switch (c.link) {
    case Link::Hard:
      fs::create_hard_link(folder.Path() / "ONE" / BoardFileKinds.back().fileName, events);
      break;
    case Link::Symbolic:
      fs::create_symlink(fs::path("..") / "ONE" / BoardFileKinds.back().fileName, events);
      break;
    case Link::SymbolicOut:
      fs::create_symlink(fs::path("..") / "events.bin", events);
      break;
  }
  const test::ToolRun made = test::RunTool(tool, c.arguments, folder.Path());
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::string archive = (folder.Path() / c.archive).string();

  const FoundBoard found = ReadArchivedBoard({archive, "TWO"});
  if (c.link == Link::SymbolicOut) {
    ASSERT_EQ(found.problems.size(), 1u);
    EXPECT_EQ(found.problems[0], archive +
                                     ":TWO/EVENTCFG.DAT: a symbolic link to ../events.bin, which leads to "
                                     "no board file in the archive");
    return;
  }
  EXPECT_TRUE(found.problems.empty()) << found.problems[0];
  EXPECT_EQ(found.board, demo);
  // The file linked to keeps its bytes.
  EXPECT_EQ(ReadArchivedBoard({archive, "ONE"}).board, demo);
}

INSTANTIATE_TEST_SUITE_P(Packers, ArchiveLinkTest, testing::ValuesIn(LinkCases()),
                         [](const testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// A tar that holds a board file twice, as `tar -u` or `tar -r` leaves it, and the
// other board's file a hard link to it between the two: unpacking links
// the file as it stands where the link is met, the first copy, and the
// later copy replaces only the name it is stored by.
TEST(TarHardLinks, ALinkHoldsTheFileAsItStandsWhereTheLinkIsMet) {
  for (const char* tool : {"sh", "tar", "bsdtar"}) {
    if (test::FindOnPath(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
  const test::TemporaryFolder folder;
  fs::create_directory(folder.Path() / "BBS");
  fs::create_directory(folder.Path() / "ONE");
  const std::vector<std::uint8_t> first = build::DemoConfigFile();
  std::vector<std::uint8_t> later = first;
  later[0] ^= 0xFF;
  WriteFile(folder.Path() / "BBS" / "QUICKCFG.DAT", first);
  WriteFile(folder.Path() / "later.dat", later);
  const test::ToolRun made = test::RunTool(test::FindOnPath("sh"),
                                           {"-c",
                                            "ln BBS/QUICKCFG.DAT ONE/QUICKCFG.DAT && tar --format=gnu -cf out.tar BBS "
                                            "ONE && rm ONE/QUICKCFG.DAT BBS/QUICKCFG.DAT && mv later.dat "
                                            "BBS/QUICKCFG.DAT && tar --format=gnu -rf out.tar BBS/QUICKCFG.DAT && "
                                            "mkdir gnu bsd && tar -xf out.tar -C gnu && bsdtar -xf out.tar -C bsd"},
                                           folder.Path());
  ASSERT_EQ(made.status, 0) << made.errors;
  for (const char* unpacked : {"gnu", "bsd"}) {
    EXPECT_EQ(ReadFile(folder.Path() / unpacked / "ONE" / "QUICKCFG.DAT"), first) << unpacked;
    EXPECT_EQ(ReadFile(folder.Path() / unpacked / "BBS" / "QUICKCFG.DAT"), later) << unpacked;
  }
  const std::string archive = (folder.Path() / "out.tar").string();
  const FoundBoard linked = ReadArchivedBoard({archive, "ONE"});
  EXPECT_TRUE(linked.problems.empty()) << linked.problems[0];
  EXPECT_EQ(linked.board[0], first) << "the copy that stood where the link is";
  const FoundBoard replaced = ReadArchivedBoard({archive, "BBS"});
  EXPECT_TRUE(replaced.problems.empty()) << replaced.problems[0];
  EXPECT_EQ(replaced.board[0], later) << "the copy stored last";
}

// A hard link stored before the file it links to, which GNU tar and bsdtar
// both refuse to unpack, leaves its board out and is named.
TEST(TarHardLinks, ALinkBeforeTheFileItLinksToIsNamed) {
  for (const char* tool : {"sh", "tar", "bsdtar"}) {
    if (test::FindOnPath(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
  const test::TemporaryFolder folder;
  fs::create_directory(folder.Path() / "BBS");
  fs::create_directory(folder.Path() / "ONE");
  WriteFile(folder.Path() / "ONE" / "QUICKCFG.DAT", build::DemoConfigFile());
  const test::ToolRun made = test::RunTool(
      test::FindOnPath("sh"),
      {"-c",
       "ln ONE/QUICKCFG.DAT BBS/QUICKCFG.DAT && tar --format=gnu -cf out.tar ONE BBS && tar --delete -f out.tar "
       "ONE/QUICKCFG.DAT && tar --format=gnu -rf out.tar ONE/QUICKCFG.DAT"},
      folder.Path());
  ASSERT_EQ(made.status, 0) << made.errors;
  for (const char* tool : {"tar", "bsdtar"}) {
    fs::create_directory(folder.Path() / tool);
    EXPECT_NE(test::RunTool(test::FindOnPath(tool), {"-xf", "out.tar", "-C", tool}, folder.Path()).status, 0) << tool;
  }
  const std::string archive = (folder.Path() / "out.tar").string();
  const FoundBoard found = ReadArchivedBoard({archive, "BBS"});
  ASSERT_EQ(found.problems.size(), 1u);
  EXPECT_EQ(found.problems[0], archive +
                                   ":BBS/QUICKCFG.DAT: a hard link to ONE/QUICKCFG.DAT, which comes after it in the "
                                   "archive: tar does not unpack such a link");
  EXPECT_FALSE(found.board[0].has_value());
  EXPECT_EQ(ReadArchivedBoard({archive, "ONE"}).board[0], build::DemoConfigFile());
}

// A symbolic link to a link is followed up to 8 links in all, as a system
// follows a chain (Linux gives up after 40, POSIX asks for at least 8); a
// longer chain, a loop among them, is named as one.
// The folder L<n> of a chain of links, and its QUICKCFG.DAT: built piece
// by piece, which GCC 12 at -O3 does not take for an overlapping copy.
std::string ChainFolder(int n) {
  std::string folder = "L";
  folder += std::to_string(n);
  return folder;
}
std::string ChainFile(int n) {
  std::string file = ChainFolder(n);
  file += "/QUICKCFG.DAT";
  return file;
}

TEST(SymbolicLinkChains, EightLinksAreFollowedAndALongerChainIsNamed) {
  const struct {
    int links;
    bool read;
  } cases[] = {{1, true}, {8, true}, {9, false}, {12, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.links) + " links");
    std::vector<test::Member> members;
    // Folder L1 holds the first link; folder L<links+1> the file.
    for (int i = 1; i <= c.links; ++i) members.push_back({ChainFile(i), {}, 0, "../" + ChainFile(i + 1)});
    members.push_back({ChainFile(c.links + 1), build::DemoConfigFile()});
    const test::TemporaryFolder folder;
    const std::string path = folder.Write("chain.tar", test::ArchiveOf(test::ArchiveFormat::Tar, members)).string();
    const FoundBoard found = ReadArchivedBoard({path, "L1"});
    if (c.read) {
      EXPECT_TRUE(found.problems.empty()) << found.problems[0];
      EXPECT_EQ(found.board[0], build::DemoConfigFile());
    } else {
      ASSERT_EQ(found.problems.size(), 1u);
      EXPECT_EQ(found.problems[0], path +
                                       ":L1/QUICKCFG.DAT: a symbolic link to ../L2/QUICKCFG.DAT, which starts a "
                                       "chain of more than 8 links");
      // The links further on are shorter chains.
      EXPECT_TRUE(ReadArchivedBoard({path, ChainFolder(c.links - 6)}).problems.empty());
    }
  }
}

TEST(SymbolicLinkChains, ALoopOfLinksIsNamedAsAChainOfMoreThanEight) {
  const std::vector<test::Member> members = {{"A/QUICKCFG.DAT", {}, 0, "../B/QUICKCFG.DAT"},
                                             {"B/QUICKCFG.DAT", {}, 0, "../A/QUICKCFG.DAT"}};
  const test::TemporaryFolder folder;
  const std::string path = folder.Write("loop.tar", test::ArchiveOf(test::ArchiveFormat::Tar, members)).string();
  const FoundBoard found = ReadArchivedBoard({path, "A"});
  ASSERT_EQ(found.problems.size(), 1u);
  EXPECT_EQ(found.problems[0],
            path + ":A/QUICKCFG.DAT: a symbolic link to ../B/QUICKCFG.DAT, which starts a chain of more than 8 links");
}

// An absolute target names a file outside the archive, wherever unpacking
// puts it: it is not taken for the member of that path without its '/'.
TEST(SymbolicLinkTargets, AnAbsoluteTargetLeadsOutOfTheArchive) {
  const std::vector<test::Member> members = {{"QBBS/QUICKCFG.DAT", {}, 0, "/OTHER/QUICKCFG.DAT"},
                                             {"OTHER/QUICKCFG.DAT", build::DemoConfigFile()}};
  const test::TemporaryFolder folder;
  const std::string path = folder.Write("out.tar", test::ArchiveOf(test::ArchiveFormat::Tar, members)).string();
  const FoundBoard found = ReadArchivedBoard({path, "QBBS"});
  ASSERT_EQ(found.problems.size(), 1u);
  EXPECT_EQ(found.problems[0], path +
                                   ":QBBS/QUICKCFG.DAT: a symbolic link to /OTHER/QUICKCFG.DAT, which leads to no "
                                   "board file in the archive");
  EXPECT_FALSE(found.board[0].has_value());
  EXPECT_EQ(ReadArchivedBoard({path, "OTHER"}).board[0], build::DemoConfigFile());
}

}  // namespace
}  // namespace qbbs

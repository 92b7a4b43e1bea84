// What qbbsconf says of a board it cannot read, in words the user can act
// on: an archive packed with a method it does not read names the method,
// an encrypted archive is one line naming its encrypted board files, and a
// socket among a board's files is called a socket by every subcommand.
// The archives are made by the real tools, each skipped where absent.
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/external_tool.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// The demo board and a note in `folder`/BBS, the board files named one by
// one in byte order, so that every tool packs them in that order.
const std::vector<std::string> BoardMembers = {"BBS/EVENTCFG.DAT", "BBS/FILECFG.DAT", "BBS/MSGCFG.DAT",
                                               "BBS/QUICKCFG.DAT", "BBS/README.TXT"};

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct MessageCase {
  const char* name;
  const char* tool;
  std::vector<std::string> arguments;  // run in the folder that holds BBS/; they make `archive`
  const char* archive;
  std::string exported;  // the line of `export ARCHIVE` after "qbbsconf: ARCHIVE"
  std::string found;     // the line of `find ARCHIVE` after "qbbsconf: ARCHIVE"
};

const std::string Encrypted =
    ": encrypted, not read: BBS/EVENTCFG.DAT, BBS/FILECFG.DAT, BBS/MSGCFG.DAT, BBS/QUICKCFG.DAT";

const std::vector<MessageCase>& MessageCases() {
  static const std::vector<MessageCase> cases = {
      {"SevenZipWithTheArm64Filter", "7zz", Joined({"a", "-bd", "-mf=ARM64", "board.7z"}, BoardMembers), "board.7z",
       ": cannot be read: packed with the ARM64 filter (7z method 0A), which qbbsconf does not read: unpack it with "
       "7-Zip and name the folder",
       ""},
      {"ZipEncrypted", "zip", Joined({"-q", "-P", "secret", "board.zip"}, BoardMembers), "board.zip", Encrypted,
       Encrypted + " and 1 other member"},
      {"SevenZipEncrypted", "7zz", Joined({"a", "-bd", "-psecret", "board.7z"}, BoardMembers), "board.7z", Encrypted,
       Encrypted + " and 1 other member"},
      {"SevenZipWithItsNamesEncrypted", "7zz", Joined({"a", "-bd", "-psecret", "-mhe=on", "board.7z"}, BoardMembers),
       "board.7z", ": cannot be read: encrypted, the names of its members too: not read", ""},
  };
  return cases;
}

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class ArchiveMessageTest : public QbbsconfFixture, public ::testing::WithParamInterface<MessageCase> {
 protected:
  // The folder that holds BBS/, the demo board and a note.
  fs::path Packed() {
    const fs::path folder = NewFolder("packed");
    fs::create_directories(folder / "BBS");
    PutDemoBoard(folder / "BBS");
    WriteBytes(folder / "BBS" / "README.TXT", "this board's notes\n");
    return folder;
  }
};

TEST_P(ArchiveMessageTest, ExportAndFindSayWhatTheUserCanActOnInOneLine) {
  const MessageCase& c = GetParam();
  const fs::path tool = FindOnPath(c.tool);
  if (tool.empty()) GTEST_SKIP() << "no " << c.tool << " on the PATH";
  const fs::path folder = Packed();
  const ToolRun made = RunTool(tool, c.arguments, folder);
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::string archive = (folder / c.archive).string();

  RunResult r = Qbbsconf({"export", archive});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "qbbsconf: " + archive + c.exported + "\n");
  r = Qbbsconf({"find", archive});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "qbbsconf: " + archive + (c.found.empty() ? c.exported : c.found) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveMessageTest, ::testing::ValuesIn(MessageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The statically linked program reads no zstd (Debian has no static
// libzstd) and says so; the one linked with the shared libarchive reads it.
TEST_F(ArchiveMessageTest, ATarCompressedWithZstdIsReadOrSaidToBeNotReadByThisBuild) {
  if (FindOnPath("tar").empty() || FindOnPath("zstd").empty()) GTEST_SKIP() << "no tar or zstd on the PATH";
  const fs::path folder = Packed();
  const ToolRun made = RunTool(FindOnPath("tar"), {"--zstd", "-cf", "board.tar.zst", "BBS"}, folder);
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::string archive = (folder / "board.tar.zst").string();
  RunResult r = Qbbsconf({"export", archive});
#ifdef QBBS_QBBSCONF_SHARED
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.output, Qbbsconf({"export", (folder / "BBS").string()}).output);
#else
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "qbbsconf: " + archive +
                          ": cannot be read: compressed with zstd, which this build of qbbsconf does not read\n");
#endif
}

// Whether a socket can be made at `path`: its name must fit the address.
bool SocketFits(const fs::path& path) { return path.string().size() < sizeof(sockaddr_un::sun_path); }

// A socket made at `path`, which stays when its descriptor is closed.
void MakeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  close(fd);
}

class SocketAmongBoardFilesTest : public QbbsconfFixture {};

TEST_F(SocketAmongBoardFilesTest, EverySubcommandNamesItAsASocket) {
  for (const fs::path& folder : {Board(), Work()}) {
    if (!SocketFits(folder / "FILECFG.DAT")) GTEST_SKIP() << "the temporary folder's path is too long for a socket's";
  }
  for (const fs::path& folder : {Board(), Work()}) {
    PutDemoBoard(folder);
    fs::remove(folder / "FILECFG.DAT");
    MakeSocket(folder / "FILECFG.DAT");
  }
  const std::string board = Board().string(), socketLine = ": a socket, not a regular file";
  struct SubcommandCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string errors;
  };
  const fs::path source = NewFolder("board-source");
  PutDemoBoard(source);
  const std::string text = Qbbsconf({"export", source.string()}).output;
  const std::vector<SubcommandCase> cases = {
      {"export of the folder", {"export", board}, "qbbsconf: " + board + "/FILECFG.DAT" + socketLine + "\n"},
      {"export where the report programs look", {"export"}, "qbbsconf: FILECFG.DAT" + socketLine + "\n"},
      {"find", {"find", board}, "qbbsconf: " + board + "/FILECFG.DAT" + socketLine + "\n"},
      {"import",
       {"import", DocumentFile(text).string(), board, "--force"},
       "qbbsconf: " + board + "/FILECFG.DAT" + socketLine + "; an import replaces only regular files\n"},
  };
  for (const SubcommandCase& c : cases) {
    RunResult r = Qbbsconf(c.arguments);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.output, "") << c.what;
    EXPECT_EQ(r.errors, c.errors) << c.what;
  }
}

}  // namespace
}  // namespace qbbs::test

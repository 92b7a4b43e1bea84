// Board files that are links: a symbolic link is refused before anything
// changes, naming where it leads, unless --follow-links lets an import
// replace the file it leads to in the same folder; a file with several
// hard links is replaced as a new file, and its other names keep the old.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "board/board_files.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/sanitizers.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> BoardFiles(BoardFileNames.begin(), BoardFileNames.end());

class QbbsconfLinksTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    PutDemoBoard(Board());
    document_ = DocumentFile(Qbbsconf({"export", Board().string()}).output);
  }

  // A folder of the four board files, each holding bytes of its own.
  fs::path OldBoard(const std::string& name) {
    const fs::path folder = NewFolder(name);
    for (const std::string& file : BoardFiles) WriteBytes(folder / file, "old " + file);
    return folder;
  }

  RunResult Import(const fs::path& folder, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"import", document_.string(), folder.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return Qbbsconf(arguments);
  }

  fs::path document_;
};

#ifndef _WIN32
// A link refused: what the folder holds and the file the link leads to
// stay as they were, and the message names the link and that file, every
// link on the way followed.
TEST_F(QbbsconfLinksTest, ASymbolicLinkIsRefusedBeforeAnythingChanges) {
  struct LinkCase {
    const char* what;
    std::vector<std::string> options;
    // Makes QUICKCFG.DAT of `folder` a link; returns the file it leads to.
    fs::path (*make)(const fs::path& folder, const fs::path& elsewhere);
    const char* problem;  // after "LINK: a symbolic link to FILE"
  };
  const LinkCase cases[] = {
      {"to a board file of another folder",
       {"--force"},
       [](const fs::path& folder, const fs::path& elsewhere) {
         fs::rename(folder / "QUICKCFG.DAT", elsewhere / "QUICKCFG.DAT");
         fs::create_symlink(elsewhere / "QUICKCFG.DAT", folder / "QUICKCFG.DAT");
         return elsewhere / "QUICKCFG.DAT";
       },
       ", in another folder; an import replaces files of DIR alone; nothing was written"},
      {"to another folder, --follow-links given",
       {"--force", "--follow-links"},
       [](const fs::path& folder, const fs::path& elsewhere) {
         fs::rename(folder / "QUICKCFG.DAT", elsewhere / "QUICKCFG.DAT");
         fs::create_symlink(fs::path("..") / elsewhere.filename() / "QUICKCFG.DAT", folder / "QUICKCFG.DAT");
         return elsewhere / "QUICKCFG.DAT";
       },
       ", in another folder; an import replaces files of DIR alone; nothing was written"},
      {"to a board file's name of the same folder",
       {"--force"},
       [](const fs::path& folder, const fs::path&) {
         fs::rename(folder / "QUICKCFG.DAT", folder / "quickcfg.dat");
         fs::create_symlink("quickcfg.dat", folder / "QUICKCFG.DAT");
         return folder / "quickcfg.dat";
       },
       "; give --follow-links to replace the file it points to; nothing was written"},
      {"to another name of the same folder, --follow-links given",
       {"--force", "--follow-links"},
       [](const fs::path& folder, const fs::path&) {
         fs::rename(folder / "QUICKCFG.DAT", folder / "QUICKCFG.BAK");
         fs::create_symlink("QUICKCFG.BAK", folder / "QUICKCFG.DAT");
         return folder / "QUICKCFG.BAK";
       },
       ", no board file's name; an import replaces only board files; nothing was written"},
      {"to a link to another folder, --follow-links given",
       {"--force", "--follow-links"},
       [](const fs::path& folder, const fs::path& elsewhere) {
         fs::rename(folder / "QUICKCFG.DAT", elsewhere / "QUICKCFG.DAT");
         fs::create_symlink(elsewhere / "QUICKCFG.DAT", folder / "quickcfg.dat");
         fs::create_symlink("quickcfg.dat", folder / "QUICKCFG.DAT");
         return elsewhere / "QUICKCFG.DAT";
       },
       ", in another folder; an import replaces files of DIR alone; nothing was written"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = OldBoard(std::string("target ") + c.what);
    const fs::path elsewhere = NewFolder(std::string("elsewhere ") + c.what);
    const fs::path leadsTo = fs::canonical(c.make(folder, elsewhere));
    const FolderState before = TakeFolderState(folder), elsewhereBefore = TakeFolderState(elsewhere);
    const std::vector<std::string> listed = Listing(folder);
    const RunResult r = Import(folder, c.options);
    EXPECT_EQ(r.status, 1);
    std::string problem = c.problem;
    if (const std::size_t dir = problem.find("DIR"); dir != std::string::npos) problem.replace(dir, 3, folder.string());
    EXPECT_EQ(r.errors, "qbbsconf: " + (folder / "QUICKCFG.DAT").string() + ": a symbolic link to " + leadsTo.string() +
                            problem + "\n");
    EXPECT_EQ(TakeFolderState(folder), before);
    EXPECT_EQ(TakeFolderState(elsewhere), elsewhereBefore);
    EXPECT_EQ(Listing(folder), listed);
    EXPECT_TRUE(fs::is_symlink(folder / "QUICKCFG.DAT")) << "the link is still there";
  }
}

// With --follow-links, the file a link leads to in the same folder under
// a board file's name is replaced, with its own access, through any links
// on the way; the links stay as they were.
TEST_F(QbbsconfLinksTest, FollowLinksReplacesTheFileALinkLeadsToAndKeepsTheLink) {
  const fs::path folder = OldBoard("target");
  fs::rename(folder / "QUICKCFG.DAT", folder / "quickcfg.dat");
  fs::create_symlink("quickcfg.dat", folder / "QUICKCFG.DAT");
  ASSERT_EQ(chmod((folder / "quickcfg.dat").c_str(), 0640), 0);
  // MSGCFG.DAT leads to msgcfg.dat through a link of no board file's name.
  fs::rename(folder / "MSGCFG.DAT", folder / "msgcfg.dat");
  fs::create_symlink("msgcfg.dat", folder / "messages.link");
  fs::create_symlink("messages.link", folder / "MSGCFG.DAT");

  RunResult r = Import(folder, {"--follow-links"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "qbbsconf: " + (folder / "QUICKCFG.DAT").string() +
                          ": exists; give --force to replace it\nqbbsconf: " + (folder / "MSGCFG.DAT").string() +
                          ": exists; give --force to replace it\nqbbsconf: " + (folder / "FILECFG.DAT").string() +
                          ": exists; give --force to replace it\nqbbsconf: " + (folder / "EVENTCFG.DAT").string() +
                          ": exists; give --force to replace it\n");

  r = Import(folder, {"--follow-links", "--force"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(fs::read_symlink(folder / "QUICKCFG.DAT"), "quickcfg.dat");
  EXPECT_EQ(fs::read_symlink(folder / "MSGCFG.DAT"), "messages.link");
  EXPECT_EQ(fs::read_symlink(folder / "messages.link"), "msgcfg.dat");
  EXPECT_EQ(ReadBytes(folder / "quickcfg.dat"), ReadBytes(Board() / "QUICKCFG.DAT"));
  EXPECT_EQ(ReadBytes(folder / "msgcfg.dat"), ReadBytes(Board() / "MSGCFG.DAT"));
  for (const char* file : {"FILECFG.DAT", "EVENTCFG.DAT"})
    EXPECT_EQ(ReadBytes(folder / file), ReadBytes(Board() / file));
  struct stat info {};
  ASSERT_EQ(stat((folder / "quickcfg.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT",
                                                       "messages.link", "msgcfg.dat", "quickcfg.dat"}));
}

// Two of the board's files that lead to one file cannot both be written
// into it: refused, nothing changed.
TEST_F(QbbsconfLinksTest, TwoBoardFilesLeadingToOneFileAreRefused) {
  const fs::path folder = OldBoard("target");
  fs::remove(folder / "MSGCFG.DAT");
  fs::create_symlink("QUICKCFG.DAT", folder / "MSGCFG.DAT");
  const FolderState before = TakeFolderState(folder);
  const RunResult r = Import(folder, {"--force", "--follow-links"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "qbbsconf: " + (folder / "QUICKCFG.DAT").string() + ": both " +
                          (folder / "QUICKCFG.DAT").string() + " and " + (folder / "MSGCFG.DAT").string() +
                          " lead to it, and it can hold only one of them; nothing was written\n");
  EXPECT_EQ(TakeFolderState(folder), before);
  EXPECT_TRUE(fs::is_symlink(folder / "MSGCFG.DAT"));
}

// An import through a link killed part-way is finished by recover
// onto the file the link leads to, the one the journal names: the link
// stays, and nothing of the import is left.
TEST_F(QbbsconfLinksTest, AnImportThroughALinkStoppedPartWayIsFinishedByRecover) {
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it kills the import at one of its renames";
  const fs::path folder = OldBoard("target");
  fs::rename(folder / "QUICKCFG.DAT", folder / "quickcfg.dat");
  fs::create_symlink("quickcfg.dat", folder / "QUICKCFG.DAT");
  // Killed at its second rename, the first of the board's files: the
  // journal is in place and goes forward, and every file is still to be
  // renamed into place, QUICKCFG.DAT's into the file its link leads to.
  const RunResult killed = RunProgram(
      "qbbsconf", {.workDir = Work(),
                   .withTerminal = false,
                   .wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e", "trace=renameat",
                               "-e", "inject=renameat:signal=SIGKILL:when=2"},
                   .arguments = {"import", document_.string(), folder.string(), "--force", "--follow-links"}});
  ASSERT_TRUE(killed.signal != 0 || killed.status != 0) << "the import was not stopped";
  const RunResult r = Qbbsconf({"recover", folder.string()});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "qbbsconf: " + folder.string() +
                          ": an import stopped before it ended was finished; the board is the new one\n");
  EXPECT_EQ(fs::read_symlink(folder / "QUICKCFG.DAT"), "quickcfg.dat");
  EXPECT_EQ(ReadBytes(folder / "quickcfg.dat"), ReadBytes(Board() / "QUICKCFG.DAT"));
  for (const char* file : {"MSGCFG.DAT", "FILECFG.DAT", "EVENTCFG.DAT"}) {
    EXPECT_EQ(ReadBytes(folder / file), ReadBytes(Board() / file)) << file;
  }
  EXPECT_EQ(Listing(folder),
            (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT", "quickcfg.dat"}));
}
#endif

// A board file with further hard links, in its folder or another, is
// replaced as a new file: the board's name holds the new bytes, and every
// other name keeps the old.
TEST_F(QbbsconfLinksTest, AFileWithSeveralHardLinksIsReplacedAsANewFile) {
  const fs::path folder = OldBoard("target");
  const fs::path elsewhere = NewFolder("elsewhere");
  std::error_code error;
  fs::create_hard_link(folder / "QUICKCFG.DAT", folder / "QUICKCFG.BAK", error);
  if (!error) fs::create_hard_link(folder / "MSGCFG.DAT", elsewhere / "MSGCFG.DAT", error);
  if (error) GTEST_SKIP() << "this file system has no hard links: " << error.message();
  const RunResult r = Import(folder, {"--force"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  for (const std::string& file : BoardFiles) {
    EXPECT_EQ(ReadBytes(folder / file), ReadBytes(Board() / file)) << file;
    EXPECT_EQ(fs::hard_link_count(folder / file), 1u) << file << " is a new file";
  }
  EXPECT_EQ(ReadBytes(folder / "QUICKCFG.BAK"), "old QUICKCFG.DAT");
  EXPECT_EQ(ReadBytes(elsewhere / "MSGCFG.DAT"), "old MSGCFG.DAT");
  EXPECT_EQ(fs::hard_link_count(folder / "QUICKCFG.BAK"), 1u) << "no second name of the import's is left";
}

}  // namespace
}  // namespace qbbs::test

// `export -o FILE`: the document goes into FILE only once the export has
// succeeded, written under a temporary name beside FILE and renamed into
// place, so that FILE holds the old file or the whole document at every
// moment, and is left as it was, byte for byte, when the export fails.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/sanitizers.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

const std::string OldText = "an older document\n";

std::string SystemText(int error) { return std::strerror(error); }

class QbbsconfOutputFileTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    PutDemoBoard(Board());
    document_ = Qbbsconf({"export", Board().string()}).output;
    ASSERT_FALSE(document_.empty());
    out_ = NewFolder("out");
  }

  std::string document_;
  fs::path out_;
};

TEST_F(QbbsconfOutputFileTest, TheDocumentGoesIntoTheFileAndNothingOnStandardOutput) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"export", Board().string(), "-o", (out_ / "a.json").string()},
        std::vector<std::string>{"export", "--output", (out_ / "b.json").string(), Board().string()}}) {
    SCOPED_TRACE(arguments[2]);
    const RunResult r = Qbbsconf(arguments);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "");
  }
  EXPECT_EQ(ReadBytes(out_ / "a.json"), document_);
  EXPECT_EQ(ReadBytes(out_ / "b.json"), document_);
  EXPECT_EQ(Listing(out_), (std::vector<std::string>{"a.json", "b.json"})) << "no temporary left";
  // A relative name is in the current directory (which a run of the
  // fixture would not let change).
  const RunResult here = RunProgram(
      "qbbsconf", {.workDir = out_, .withTerminal = false, .arguments = {"export", Board().string(), "-o", "c.json"}});
  EXPECT_EQ(here.status, 0) << here.errors;
  EXPECT_EQ(ReadBytes(out_ / "c.json"), document_);
}

#ifndef _WIN32
// An existing file is replaced by a rename, a file of its own: it keeps its
// permission bits, and another name of the old file keeps the old bytes.
TEST_F(QbbsconfOutputFileTest, AnExistingFileIsReplacedByARenameAndKeepsItsAccess) {
  const fs::path file = out_ / "board.json";
  WriteBytes(file, OldText);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_hard_link(file, out_ / "kept.json");
  const RunResult r = Qbbsconf({"export", Board().string(), "-o", file.string()});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ReadBytes(file), document_);
  EXPECT_EQ(ReadBytes(out_ / "kept.json"), OldText) << "written in place, not renamed into place";
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Listing(out_), (std::vector<std::string>{"board.json", "kept.json"}));
}
#endif

// An export that fails leaves FILE as it was and no temporary; so does a
// FILE that cannot be written, which is named before anything is read.
TEST_F(QbbsconfOutputFileTest, AFailedExportLeavesTheFileAsItWas) {
  const fs::path file = out_ / "board.json";
  const fs::path noBoard = NewFolder("no board");
  struct FailureCase {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string errors;
  };
  const std::string separator(1, fs::path::preferred_separator);
  const FailureCase cases[] = {
      {"a folder that does not exist",
       {"export", (Work() / "no-such").string(), "-o", file.string()},
       1,
       "qbbsconf: " + (Work() / "no-such").string() + ": cannot be read (" + SystemText(ENOENT) + ")\n"},
      {"a folder with no board",
       {"export", noBoard.string(), "-o", file.string()},
       1,
       "qbbsconf: no board file in " + noBoard.string() + "\n"},
      {"a board file for its folder",
       {"export", (Board() / "QUICKCFG.DAT").string(), "-o", file.string()},
       2,
       "qbbsconf: " + (Board() / "QUICKCFG.DAT").string() + " is a board file: export its folder, qbbsconf export " +
           Board().string() + "\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(file, OldText);
    const RunResult r = Qbbsconf(c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(ReadBytes(file), OldText);
    EXPECT_EQ(Listing(out_), std::vector<std::string>{"board.json"});
  }
}

TEST_F(QbbsconfOutputFileTest, AFileThatCannotBeWrittenIsNamedBeforeAnythingIsRead) {
  const fs::path board = out_ / "QUICKCFG.DAT";
  WriteBytes(board, OldText);
  fs::create_directory(out_ / "folder");
  struct RefusedCase {
    const char* what;
    std::string file;
    std::string errors;
  };
  std::vector<RefusedCase> cases = {
      {"a folder that does not exist", (out_ / "no" / "x.json").string(),
       "qbbsconf: " + (out_ / "no" / "x.json").string() + ": cannot be written (" + SystemText(ENOENT) + ")\n"},
      {"a folder", (out_ / "folder").string(),
       "qbbsconf: " + (out_ / "folder").string() + ": a folder, not a regular file to replace\n"},
      {"a board file's name", board.string(),
       "qbbsconf: " + board.string() + ": a board file's name; the document is written into a file of its own\n"},
  };
#ifndef _WIN32
  fs::create_symlink("elsewhere.json", out_ / "link.json");
  cases.push_back(
      {"a symbolic link", (out_ / "link.json").string(),
       "qbbsconf: " + (out_ / "link.json").string() + ": a symbolic link, not a regular file to replace\n"});
#endif
  // The folder named does not exist either: the file is looked at first.
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = Qbbsconf({"export", (Work() / "no-such").string(), "-o", c.file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, c.errors);
  }
  EXPECT_EQ(ReadBytes(board), OldText);
  EXPECT_FALSE(fs::exists(out_ / "elsewhere.json"));
  // -o without its file, or twice, is a wrong command line.
  for (const auto& [arguments, problem] :
       {std::pair<std::vector<std::string>, std::string>{{"export", "-o"}, "-o takes a file"},
        {{"export", "-o", "a", "--output", "b"}, "export takes one --output FILE"},
        {{"import", "-o", "a", "b", "c"}, "unknown option -o"}}) {
    const RunResult r = Qbbsconf(arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "qbbsconf: " + problem + " (see qbbsconf --help)\n");
  }
}

#ifndef _WIN32
// A write of the temporary that fails (the file-size limit) leaves FILE as
// it was, and the temporary is removed.
TEST_F(QbbsconfOutputFileTest, AWriteThatFailsLeavesTheFileAndNoTemporary) {
  const fs::path file = out_ / "board.json";
  WriteBytes(file, OldText);
  const RunResult r = Qbbsconf({"export", Board().string(), "-o", file.string()}, {.fileSizeLimit = 1000});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "qbbsconf: " + file.string() + ": cannot be written (" + SystemText(EFBIG) + ")\n");
  EXPECT_EQ(ReadBytes(file), OldText);
  EXPECT_EQ(Listing(out_), std::vector<std::string>{"board.json"});
}

// Held at its rename, the export has the whole document beside FILE under
// another name, and FILE is still the old file.
TEST_F(QbbsconfOutputFileTest, UntilTheRenameTheFileIsTheOldOne) {
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: it holds the export at its rename";
  const fs::path file = out_ / "board.json";
  WriteBytes(file, OldText);
  std::thread run([&] {
    const RunResult r =
        RunProgram("qbbsconf", {.workDir = Work(),
                                .withTerminal = false,
                                .wrapper = {strace, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e",
                                            "trace=rename,renameat,renameat2", "-e",
                                            "inject=rename,renameat,renameat2:delay_enter=1500000:when=1"},
                                .arguments = {"export", Board().string(), "-o", file.string()}});
    EXPECT_EQ(r.status, 0) << r.errors;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(ReadBytes(file), OldText);
  const std::vector<std::string> held = Listing(out_);
  ASSERT_EQ(held.size(), 2u);
  const std::string temporary = held[0] == "board.json" ? held[1] : held[0];
  EXPECT_EQ(ReadBytes(out_ / temporary), document_) << temporary;
  run.join();
  EXPECT_EQ(ReadBytes(file), document_);
  EXPECT_EQ(Listing(out_), std::vector<std::string>{"board.json"});
}
#endif

}  // namespace
}  // namespace qbbs::test

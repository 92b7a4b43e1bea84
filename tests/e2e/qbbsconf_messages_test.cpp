// What qbbsconf says to its user: the usage text asked for before or after
// a command, a wrong command line with its hostile bytes escaped, and an
// export that finds no board, naming the folder it could not read or the
// files it passed over.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// The line of an export without DIR that found no board file where the
// report programs look, QUICKBBS naming `quickbbs`.
std::string NoneFound(const std::string& quickbbs) {
  return "qbbsconf: no configuration file found (QUICKCFG.DAT, MSGCFG.DAT, FILECFG.DAT, EVENTCFG.DAT) "
         "in the current directory, nor in " +
         quickbbs + " (QUICKBBS)\n";
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The paragraph of `command` in the whole usage text: its line that begins
// with the command's name, and the indented lines that go on from it.
std::string ParagraphOf(const std::string& usage, const std::string& command) {
  std::string paragraph;
  for (const std::string& line : LinesOf(usage)) {
    if (paragraph.empty() ? line.starts_with(command + "   ") : line.starts_with("         ")) {
      paragraph += line + '\n';
    } else if (!paragraph.empty()) {
      break;
    }
  }
  return paragraph;
}

class QbbsconfMessagesTest : public QbbsconfFixture {};

TEST_F(QbbsconfMessagesTest, DashHIsDashDashHelpAndTheUsagePointsAtSectionFiveForTheMembers) {
  const RunResult help = Qbbsconf({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.errors, "");
  for (const std::string asking : {"-h", "help"}) {
    SCOPED_TRACE(asking);
    const RunResult other = Qbbsconf({asking});
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.errors, "");
    EXPECT_EQ(other.output, help.output);
  }
  bool membersNamed = false;
  for (const std::string& line : LinesOf(help.output)) {
    if (line.find("members") == std::string::npos) continue;
    membersNamed = true;
    EXPECT_NE(line.find("man 5 qbbsconf"), std::string::npos) << line;
  }
  EXPECT_TRUE(membersNamed) << help.output;
  EXPECT_NE(help.output.find("\n       qbbsconf check FILE\n"), std::string::npos) << help.output;
}

// However it is asked for, before the command or anywhere after it, among
// operands and even beside a wrong option, a command's help is its
// synopsis, its paragraph of the whole usage and its options, status 0,
// and nothing else is done.
TEST_F(QbbsconfMessagesTest, HelpAfterOrBeforeACommandShowsThatCommandsUsageAndDoesNothingElse) {
  const std::string usage = Qbbsconf({"--help"}).output;
  PutDemoBoard(Board());
  const std::string document = Qbbsconf({"export", Board().string()}).output;
  const fs::path file = DocumentFile(document);
  const fs::path target = NewFolder("target");
  struct CommandCase {
    std::string command;
    std::string synopsis;
    std::vector<std::string> operands;  // which would run it
    std::vector<std::string> options;   // that its usage names beside -h and --help
  };
  const CommandCase commands[] = {
      {"export", "[DIR] [-o FILE]", {Board().string()}, {}},
      {"import",
       "FILE DIR [--force] [--follow-links] [--dry-run]",
       {file.string(), target.string()},
       {"--force", "--follow-links", "--dry-run"}},
      {"check", "FILE", {file.string()}, {}},
      {"find", "[-j N] [--shard K/N] PATH...", {Board().string()}, {"-j", "--jobs", "--shard"}},
      {"schema", "", {}, {}},
  };
  for (const CommandCase& c : commands) {
    const std::string paragraph = ParagraphOf(usage, c.command);
    ASSERT_FALSE(paragraph.empty()) << c.command << " has no paragraph in\n" << usage;
    std::vector<std::vector<std::string>> askings = {
        {c.command, "--help"}, {c.command, "-h"}, {"--help", c.command}, {"-h", c.command}, {"help", c.command}};
    std::vector<std::string> among = c.operands;
    among.insert(among.begin() + static_cast<long>(among.size() / 2), "--help");
    among.insert(among.begin(), c.command);
    askings.push_back(among);
    askings.push_back({c.command, "--no-such-option", "-h"});
    for (const std::vector<std::string>& arguments : askings) {
      std::string line;
      for (const std::string& word : arguments) line += ' ' + word;
      SCOPED_TRACE("qbbsconf" + line);
      const RunResult r = Qbbsconf(arguments);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.errors, "");
      const std::string synopsis = "qbbsconf " + c.command + (c.synopsis.empty() ? "" : " " + c.synopsis);
      EXPECT_TRUE(r.output.starts_with("Usage: " + synopsis + "\n")) << r.output;
      EXPECT_NE(usage.find(synopsis + "\n"), std::string::npos) << "the whole usage has the same synopsis";
      EXPECT_NE(r.output.find(paragraph), std::string::npos) << r.output;
      for (const CommandCase& other : commands) {
        if (other.command != c.command) {
          EXPECT_EQ(r.output.find("\n" + other.command + "   "), std::string::npos) << other.command;
        }
      }
      EXPECT_NE(r.output.find("\n  -h, --help "), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("--version"), std::string::npos) << r.output;
      for (const std::string option : {"--force", "--follow-links"}) {
        EXPECT_EQ(r.output.find("\n  " + option) != std::string::npos,
                  std::find(c.options.begin(), c.options.end(), option) != c.options.end())
            << option << " in\n"
            << r.output;
      }
      EXPECT_NE(r.output.find("man 5 qbbsconf"), std::string::npos) << r.output;
    }
  }
  EXPECT_TRUE(Listing(target).empty()) << "help is all that import --help does";
}

TEST_F(QbbsconfMessagesTest, HelpBeforeAnythingButOneCommandIsAWrongCommandLine) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-h", "show"}, "unknown command show"},
      {{"--help", "--version"}, "unknown command --version"},
      {{"--help", "export", "import"}, "--help takes at most one command"},
      {{"-h", "export", "--help"}, "-h takes at most one command"},
      {{"help", "show"}, "unknown command show"},
      {{"help", "export", "import"}, "help takes at most one command"},
  };
  for (const auto& [arguments, problem] : cases) {
    SCOPED_TRACE(problem);
    const RunResult r = Qbbsconf(arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "qbbsconf: " + problem + " (see qbbsconf --help)\n");
  }
}

// A word of the command line may hold anything: in a message its control
// characters and the bytes that are no UTF-8 are escaped, so that it
// cannot drive the terminal.
TEST_F(QbbsconfMessagesTest, AWrongCommandLineShowsItsControlCharactersEscaped) {
  struct WordCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string problem;
  };
  std::vector<WordCase> cases = {
      {"ESC in a command", {"\x1b[7mX"}, "unknown command \\u001b[7mX"},
      {"BEL in a command after -h", {"-h", "\x1b]0;title\x07"}, "unknown command \\u001b]0;title\\u0007"},
      {"DEL in an option", {"export", "-\x7f"}, "unknown option -\\u007f"},
      {"a line end in an option", {"import", "--x\ny"}, "unknown option --x\\u000ay"},
  };
#ifndef _WIN32
  // Bytes past ASCII reach a Windows program through its code page.
  cases.push_back({"CSI, a C1 control, in an option",
                   {"find",
                    "--\xc2\x9b"
                    "31m"},
                   "unknown option --\\u009b31m"});
  cases.push_back({"a UTF-16 surrogate in an option", {"check", "--\xed\xa0\x80"}, "unknown option --\\xed\\xa0\\x80"});
  cases.push_back({"a lone byte past ASCII in a command",
                   {"\x9b"
                    "2J"},
                   "unknown command \\x9b2J"});
#endif
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = Qbbsconf(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "qbbsconf: " + c.problem + " (see qbbsconf --help)\n");
  }
}

// A folder that export cannot read is named with the system's reason, as
// find names it; it is no empty board.
TEST_F(QbbsconfMessagesTest, ExportNamesAFolderItCannotReadWithTheReason) {
  struct FolderCase {
    const char* what;
    std::string operand;
    int error;
    bool unprivileged = false;
  };
  std::vector<FolderCase> cases = {
      {"a folder that does not exist", (Work() / "no" / "such" / "folder").string(), ENOENT},
  };
#ifndef _WIN32
  WriteBytes(Work() / "notes.txt", "no board\n");
  const fs::path closed = NewFolder("closed");
  const fs::path unlisted = NewFolder("unlisted");
  const fs::path unlistedBoard = NewFolder("unlisted-board");
  PutDemoBoard(unlistedBoard);
  OpenFoldersToEveryone();
  for (const auto& entry : fs::directory_iterator(unlistedBoard)) OpenToEveryone(entry.path());
  fs::permissions(closed, fs::perms::none);
  for (const fs::path& folder : {unlisted, unlistedBoard}) {
    fs::permissions(folder, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  }
  cases.push_back(
      {"an archive that does not exist, and a folder in it", (Work() / "no-such.tar.gz").string() + ":A/QBBS", ENOENT});
  cases.push_back({"a folder below a file", (Work() / "notes.txt" / "QBBS").string(), ENOTDIR});
  cases.push_back({"a folder that may not be entered", closed.string(), EACCES, true});
  cases.push_back({"a folder that may be entered but not listed", unlisted.string(), EACCES, true});
#endif
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = Qbbsconf({"export", c.operand}, {.unprivileged = c.unprivileged});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "qbbsconf: " + c.operand + ": cannot be read (" + std::strerror(c.error) + ")\n");
  }
#ifndef _WIN32
  // A folder that cannot be listed still gives the files named exactly.
  const RunResult r = Qbbsconf({"export", unlistedBoard.string()}, {.unprivileged = true});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.output.find("\"systemConfiguration\""), std::string::npos);
  fs::permissions(closed, fs::perms::owner_all);
  fs::permissions(unlisted, fs::perms::owner_all);
  fs::permissions(unlistedBoard, fs::perms::owner_all);
#endif
}

#ifndef _WIN32
// Without DIR a board file counts only where it may be written, as for the
// report programs: when none is found, those passed over are named, with
// the reason, and how to read them.
TEST_F(QbbsconfMessagesTest, WithoutDirABoardThatMayOnlyBeReadIsNamedAsSuch) {
  struct ReadOnlyCase {
    const char* what;
    fs::path folder;
    std::vector<std::string> names;  // read-only; the folder holds no other board file
    std::string shownFolder;         // as a path of the message begins, and as export takes it
  };
  const ReadOnlyCase cases[] = {
      {"the whole board in the QUICKBBS folder",
       Board(),
       {"QUICKCFG.DAT", "MSGCFG.DAT", "FILECFG.DAT", "EVENTCFG.DAT"},
       Board().string() + "/"},
      {"one file in the current directory, in small letters", Work(), {"msgcfg.dat"}, "."},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : c.names) WriteBytes(c.folder / name, std::string(16, 'q'));
    OpenFoldersToEveryone();
    for (const std::string& name : c.names) {
      fs::permissions(c.folder / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    const RunResult r = Qbbsconf({"export"}, {.quickbbs = Board().string() + "/", .unprivileged = true});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    std::string expected = NoneFound(Board().string() + "/");
    for (const std::string& name : c.names) {
      const std::string path = c.shownFolder == "." ? name : c.shownFolder + name;
      expected += "qbbsconf: " + path + ": exists but may not be written (" + std::strerror(EACCES) + ")\n";
    }
    expected +=
        "qbbsconf: without DIR only files that may be written are taken, as the report programs take them; "
        "qbbsconf export " +
        c.shownFolder + " reads them as they are\n";
    EXPECT_EQ(r.errors, expected);
    for (const std::string& name : c.names) fs::remove(c.folder / name);
  }
  // With nothing there, nothing is named but that.
  const RunResult r = Qbbsconf({"export"}, {.quickbbs = Board().string() + "/", .unprivileged = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, NoneFound(Board().string() + "/"));
}
#endif

// An export that finds no board names both folders it looked in, the
// QUICKBBS folder as the lookup takes it.
TEST_F(QbbsconfMessagesTest, WithoutDirExportFindingNoBoardNamesBothFolders) {
  const std::string separator(1, fs::path::preferred_separator);
  struct FolderCase {
    const char* what;
    std::optional<std::string> quickbbs;
    std::string expected;
  };
  const FolderCase cases[] = {
      {"QUICKBBS without a separator at its end", Board().string(), NoneFound(Board().string() + separator)},
      {"QUICKBBS with one", Board().string() + separator, NoneFound(Board().string() + separator)},
      {"QUICKBBS unset", std::nullopt,
       "qbbsconf: no configuration file found (QUICKCFG.DAT, MSGCFG.DAT, FILECFG.DAT, EVENTCFG.DAT) "
       "in the current directory, nor in " +
           separator + ", the root folder (QUICKBBS is unset or empty)\n"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = Qbbsconf({"export"}, {.quickbbs = c.quickbbs});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, c.expected);
  }
}

// A board is taken by its folder: export given one of its files names the
// folder and the command to run instead, and reads nothing; find given one
// writes the folder's board in its place, once for all its files named.
class BoardFileGivenTest : public QbbsconfMessagesTest {
 protected:
  struct FileCase {
    const char* what;
    fs::path board;
    fs::path workDir;
    std::string file;
    std::string folder;  // as the messages name it
  };

  void SetUp() override {
    PutDemoBoard(Board());
    small_ = NewFolder("small");
    for (const build::BoardFile& file : build::DemoBoardFiles()) {
      std::string name = file.name;
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      Put(small_ / name, file.bytes);
    }
    const std::string separator(1, fs::path::preferred_separator);
    cases_ = {
        {"a path", Board(), Work(), (Board() / "QUICKCFG.DAT").string(), Board().string()},
        {"a path in small letters", small_, Work(), (small_ / "msgcfg.dat").string(), small_.string()},
        {"a relative path", Board(), Board().parent_path(), "board" + separator + "EVENTCFG.DAT", "board"},
        {"a bare name", Board(), Board(), "FILECFG.DAT", "."},
    };
  }

  fs::path small_;
  std::vector<FileCase> cases_;
};

TEST_F(BoardFileGivenTest, ExportNamesItsFolderAndReadsNothing) {
  for (const FileCase& c : cases_) {
    SCOPED_TRACE(c.what);
    const RunResult exported = Qbbsconf({"export", c.file}, {.workDir = c.workDir});
    EXPECT_EQ(exported.status, 2);
    EXPECT_EQ(exported.output, "");
    EXPECT_EQ(exported.errors,
              "qbbsconf: " + c.file + " is a board file: export its folder, qbbsconf export " + c.folder + "\n");
  }
}

TEST_F(BoardFileGivenTest, FindWritesItsFoldersBoardOnceOrALine) {
  if (!FindAvailable()) GTEST_SKIP() << "this build's qbbsconf has no find (it is built without libarchive)";
  for (const FileCase& c : cases_) {
    SCOPED_TRACE(c.what);
    const std::string folderLine = Qbbsconf({"find", c.board.string()}).output;
    ASSERT_EQ(std::count(folderLine.begin(), folderLine.end(), '\n'), 1) << folderLine;
    const RunResult found = Qbbsconf({"find", c.file}, {.workDir = c.workDir});
    EXPECT_EQ(found.status, 0) << found.errors;
    EXPECT_EQ(found.errors, "");
#ifndef _WIN32
    // (A Windows path's separators are escaped in the line.)
    EXPECT_TRUE(found.output.starts_with(R"({"path": ")" + c.folder + R"(")")) << found.output;
#endif
    ASSERT_NE(found.output.find(", \"files\""), std::string::npos) << found.output;
    EXPECT_EQ(found.output.substr(found.output.find(", \"files\"")), folderLine.substr(folderLine.find(", \"files\"")));
  }
  // Every file of the folder named: its board once.
  std::vector<std::string> arguments = {"find"};
  for (const char* name : {"QUICKCFG.DAT", "MSGCFG.DAT", "FILECFG.DAT", "EVENTCFG.DAT"}) {
    arguments.push_back((Board() / name).string());
  }
  const RunResult all = Qbbsconf(arguments);
  EXPECT_EQ(all.status, 0) << all.errors;
  EXPECT_EQ(all.output, Qbbsconf({"find", Board().string()}).output);
#ifndef _WIN32
  // One whose folder gives no board is named, never passed over in silence.
  const fs::path pipe = NewFolder("pipe") / "QUICKCFG.DAT";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const RunResult none = Qbbsconf({"find", pipe.string()});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.output, "");
  EXPECT_EQ(none.errors, "qbbsconf: " + pipe.string() + ": a named pipe, not a regular file\n");
#endif
}

}  // namespace
}  // namespace qbbs::test

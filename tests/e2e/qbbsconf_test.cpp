// qbbsconf run as a user runs it: the document of a board on standard
// output, the board written back from it, and what the report programs make
// of the result.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "examples/generator/event_file.h"
#include "examples/generator/msg_area_file.h"
#include "tests/e2e/program_table.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

class QbbsconfTest : public QbbsconfFixture {
 protected:
  // The document of `folder`, checked to have been written without a word
  // on standard error but `errors`.
  std::string Export(const fs::path& folder, const std::string& errors = "") {
    RunResult r = Qbbsconf({"export", folder.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, errors);
    return r.output;
  }

  RunResult Import(const std::string& document, const fs::path& folder, bool force = false) {
    std::vector<std::string> arguments = {"import", DocumentFile(document).string(), folder.string()};
    if (force) arguments.push_back("--force");
    return Qbbsconf(arguments);
  }

  // The report that `program` writes for the board in `board`, run in a
  // folder of its own.
  std::string ReportOf(const std::string& program, const std::string& report, const fs::path& board) {
    const fs::path work = NewFolder("run-" + program + "-" + board.filename().string());
    RunResult r = Run(program, {.workDir = work, .quickbbs = board.string() + PathSeparator});
    EXPECT_EQ(r.status, 0) << program;
    return ReadBytes(work / report);
  }
};

TEST_F(QbbsconfTest, TheDemoBoardComesBackByteForByte) {
  PutDemoBoard(Board());
  const fs::path copy = NewFolder("copy");
  RunResult r = Import(Export(Board()), copy);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(Listing(copy), Listing(Board())) << "the four files and nothing else, no temporary file";
  for (const build::BoardFile& file : build::DemoBoardFiles()) {
    EXPECT_EQ(ReadBytes(copy / file.name), ReadBytes(Board() / file.name)) << file.name;
  }
}

// A text may be written with escapes anywhere, a long run of bytes past the
// last record too: what is read is what the escapes stand for, however far
// into the document they are, and however much of it was read before.
TEST_F(QbbsconfTest, TextsWrittenWithEscapesAreTakenForTheirCharacters) {
  build::Bytes events = build::EventFileBytes(std::vector<build::EventFields>(30, {.status = 1}));
  // 200,000 bytes past the 30 records: "a0a1a2...af" over and over.
  for (std::size_t i = 0; i < 200000; ++i) events.push_back(static_cast<std::uint8_t>(0xa0 + i % 16));
  Put(Board() / "EVENTCFG.DAT", events);
  Put(Board() / "MSGCFG.DAT", build::MsgAreaFileBytes({{.areaName = "Only"}}));
  const std::string document =
      Export(Board(), "qbbsconf: " + Board().string() + ": EVENTCFG.DAT is " + std::to_string(events.size()) +
                          " bytes, more than its 30 records of 19 bytes: the document keeps the 200000 bytes past "
                          "them under bytesPastLastRecord\n");
  const std::size_t tail = document.find("\"a0a1a2a3") + 1;
  ASSERT_NE(tail, std::string::npos + 1);

  const auto escape = [](char c) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(c));
    return std::string(text);
  };
  // Which digits of the bytes past the records are written as escapes.
  const std::vector<std::vector<std::size_t>> cases = {{0}, {300001}, {0, 1, 300001}, {399999}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::vector<std::size_t>& escaped = cases[i];
    std::string edited = document;
    for (auto digit = escaped.rbegin(); digit != escaped.rend(); ++digit) {
      edited.replace(tail + *digit, 1, escape(edited[tail + *digit]));
    }
    const std::size_t name = edited.find("\"Only\"");
    ASSERT_NE(name, std::string::npos);
    edited.replace(name, 6, "\"" + escape('O') + "nl" + escape('y') + "\"");

    const fs::path copy = NewFolder("copy" + std::to_string(i));
    RunResult r = Import(edited, copy, true);
    EXPECT_EQ(r.status, 0) << "case " << i;
    EXPECT_EQ(r.errors, "") << "case " << i;
    EXPECT_TRUE(ReadBytes(copy / "EVENTCFG.DAT") == ReadBytes(Board() / "EVENTCFG.DAT")) << "case " << i;
    EXPECT_TRUE(ReadBytes(copy / "MSGCFG.DAT") == ReadBytes(Board() / "MSGCFG.DAT")) << "case " << i;
  }
}

TEST_F(QbbsconfTest, TheReportsOfAnImportedBoardEqualThoseOfTheOriginal) {
  PutDemoBoard(Board());
  const fs::path copy = NewFolder("copy");
  ASSERT_EQ(Import(Export(Board()), copy).status, 0);
  for (const ProgramCase& c : ProgramCases()) {
    const std::string original = ReportOf(c.program, c.reportName, Board());
    EXPECT_FALSE(original.empty()) << c.program;
    EXPECT_EQ(ReportOf(c.program, c.reportName, copy), original) << c.program;
  }
}

TEST_F(QbbsconfTest, WithoutAFolderTheFilesAreFoundWhereTheReportProgramsLook) {
  PutDemoBoard(Board());
  Put(Work() / "EVENTCFG.DAT", build::DemoEventFile());
  const std::string fromBoard = Export(Board());
  RunResult r = Qbbsconf({"export"}, {.quickbbs = Board().string() + PathSeparator});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, fromBoard);

  // A file in the current directory is taken before the QUICKBBS one.
  Put(Work() / "EVENTCFG.DAT", build::Bytes(19, 0));
  r = Qbbsconf({"export"}, {.quickbbs = Board().string() + PathSeparator});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output, fromBoard);
  EXPECT_NE(r.output.find("\"events\": [],\n"), std::string::npos) << "one record, all zero";
  EXPECT_NE(r.output.find(", \"events\": 1}"), std::string::npos) << "its record count";
}

TEST_F(QbbsconfTest, AFolderGivenIsSearchedInAnyLetterCaseAndNeedsOnlyReadAccess) {
  PutDemoBoard(Board());
  const std::string upperCase = Export(Board());
  const fs::path lower = NewFolder("lower");
  for (const build::BoardFile& file : build::DemoBoardFiles()) {
    std::string name = file.name;
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const fs::path path = lower / name;
    Put(path, file.bytes);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  EXPECT_EQ(Export(lower), upperCase);
}

TEST_F(QbbsconfTest, AnImportReplacesAFileOfTheNameInAnotherLetterCase) {
  if (NamesIgnoreCase) GTEST_SKIP() << "the system keeps one name whatever its case";
  PutDemoBoard(Board());
  const std::string document = Export(Board());
  const fs::path target = NewFolder("target");
  WriteBytes(target / "msgcfg.dat", "an older message area file");
  ASSERT_EQ(Import(document, target, true).status, 0);
  EXPECT_EQ(Listing(target), (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "QUICKCFG.DAT", "msgcfg.dat"}));
  EXPECT_EQ(ReadBytes(target / "msgcfg.dat"), ReadBytes(Board() / "MSGCFG.DAT"));
}

TEST_F(QbbsconfTest, AnAbsentFileIsAbsentFromTheDocumentAndNoneIsAnError) {
  Put(Board() / "MSGCFG.DAT", build::MsgAreaFileBytes({{.areaName = "Only"}}));
  const std::string document = Export(Board());
  EXPECT_NE(document.find("\"messageAreas\""), std::string::npos);
  for (const char* section : {"\"systemConfiguration\"", "\"fileAreas\"", "\"events\""}) {
    EXPECT_EQ(document.find(section), std::string::npos) << section;
  }
  const fs::path copy = NewFolder("copy");
  ASSERT_EQ(Import(document, copy).status, 0);
  EXPECT_EQ(Listing(copy), std::vector<std::string>{"MSGCFG.DAT"});

  const fs::path empty = NewFolder("empty");
  RunResult r = Qbbsconf({"export", empty.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "qbbsconf: no board file in " + empty.string() + "\n");
}

TEST_F(QbbsconfTest, AFileLargerThanOneMebibyteIsRefused) {
  Put(Board() / "MSGCFG.DAT", build::MsgAreaFileBytes({{.areaName = "Only"}}));
  Put(Board() / "EVENTCFG.DAT", build::Bytes((1 << 20) + 1, 0));
  RunResult r = Qbbsconf({"export", Board().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "") << "no document leaves out a file that is there";
  EXPECT_EQ(r.errors, "qbbsconf: " + (Board() / "EVENTCFG.DAT").string() + ": larger than 1048576 bytes\n");

  Put(Board() / "EVENTCFG.DAT", build::Bytes(1 << 20, 0));
  EXPECT_EQ(Qbbsconf({"export", Board().string()}).status, 0) << "a file of exactly 1 MiB is taken";
}

TEST_F(QbbsconfTest, AFailedWriteOfTheDocumentIsStatusOne) {
  Put(Board() / "MSGCFG.DAT", build::MsgAreaFileBytes({{.areaName = "Only"}}));
  RunResult r = Qbbsconf({"export", Board().string()}, {.output = Output::DevFull});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.errors.starts_with("qbbsconf: cannot write to standard output (")) << r.errors;
}

TEST_F(QbbsconfTest, AMissingDocumentOrFolderWritesNothing) {
  RunResult r = Qbbsconf({"import", (Work() / "none.json").string(), Board().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors,
            "qbbsconf: " + (Work() / "none.json").string() + ": cannot be read (" + std::strerror(ENOENT) + ")\n");

  Put(Board() / "MSGCFG.DAT", build::MsgAreaFileBytes({{.areaName = "Only"}}));
  const fs::path missing = Work() / "no-such-folder";
  r = Import(Export(Board()), missing);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "qbbsconf: " + missing.string() + ": cannot be written into (" + std::strerror(ENOENT) + ")\n");
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(QbbsconfTest, ACodePage437LetterIsUnicodeInTheDocumentAndComesBack) {
  const build::Bytes areas = build::MsgAreaFileBytes({{.areaName = "B\x84ren"}});
  Put(Board() / "MSGCFG.DAT", areas);
  const std::string document = Export(Board());
  EXPECT_NE(document.find("\"areaName\": \"B\xC3\xA4ren\""), std::string::npos) << "0x84 shows as a diaeresis";
  const fs::path copy = NewFolder("copy");
  ASSERT_EQ(Import(document, copy).status, 0);
  const std::string back = ReadBytes(copy / "MSGCFG.DAT");
  ASSERT_GT(back.size(), 2u);
  EXPECT_EQ(back[2], '\x84');
  EXPECT_EQ(back, std::string(areas.begin(), areas.end()));
}

TEST_F(QbbsconfTest, AnEditedAreaNameChangesOnlyItsLineOfTheMaildumpReport) {
  PutDemoBoard(Board());
  std::string document = Export(Board());
  const std::string oldName = "\"areaName\": \"Local: For sale and wanted\"";
  const std::size_t at = document.find(oldName);
  ASSERT_NE(at, std::string::npos);
  document.replace(at, oldName.size(), "\"areaName\": \"Local: Swap shop \xC3\xA4\"");
  const fs::path edited = NewFolder("edited");
  ASSERT_EQ(Import(document, edited).status, 0);

  const std::vector<std::string> before = SplitLines(ReportOf("maildump", "275ZOZ.OUT", Board()));
  const std::vector<std::string> after = SplitLines(ReportOf("maildump", "275ZOZ.OUT", edited));
  ASSERT_EQ(after.size(), before.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) changed.push_back(i);
  }
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(before[changed[0]], "  Message area name              : Local: For sale and wanted");
  EXPECT_EQ(after[changed[0]], "  Message area name              : Local: Swap shop \x84");
}

TEST_F(QbbsconfTest, AnExistingFileIsReplacedOnlyWithForce) {
  PutDemoBoard(Board());
  const std::string document = Export(Board());
  const fs::path target = NewFolder("target");
  const std::string old = "an older MSGCFG.DAT";
  WriteBytes(target / "MSGCFG.DAT", old);

  RunResult r = Import(document, target);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "qbbsconf: " + (target / "MSGCFG.DAT").string() + ": exists; give --force to replace it\n");
  EXPECT_EQ(Listing(target), std::vector<std::string>{"MSGCFG.DAT"}) << "no other file is written either";
  EXPECT_EQ(ReadBytes(target / "MSGCFG.DAT"), old);

  r = Import(document, target, true);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(Listing(target), Listing(Board()));
  for (const build::BoardFile& file : build::DemoBoardFiles()) {
    EXPECT_EQ(ReadBytes(target / file.name), ReadBytes(Board() / file.name)) << file.name;
  }
}

TEST_F(QbbsconfTest, ADocumentWithAProblemWritesNothing) {
  PutDemoBoard(Board());
  std::string document = Export(Board());
  const std::string field = "\"maxMessages\": 500";
  const std::size_t at = document.find(field);
  ASSERT_NE(at, std::string::npos);
  document.replace(at, field.size(), "\"maxMessages\": 70000");
  const fs::path target = NewFolder("target");
  RunResult r = Import(document, target, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "");
  EXPECT_TRUE(r.errors.starts_with("qbbsconf: " + DocumentPath().string() + ": message area ")) << r.errors;
  EXPECT_TRUE(r.errors.ends_with(", maxMessages: 70000, at most 65535\n")) << r.errors;
  EXPECT_TRUE(Listing(target).empty());
}

TEST_F(QbbsconfTest, AWrongCommandLineIsStatusTwoWithOneLine) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "no command given"},
      {{"show"}, "unknown command show"},
      // An option where the command belongs is named as an option.
      {{"--frce"}, "unknown option --frce"},
      {{"-x", "export"}, "unknown option -x"},
      // One near a known command or option is answered with it.
      {{"exprot"}, "unknown command exprot; did you mean export?"},
      {{"help", "chek"}, "unknown command chek; did you mean check?"},
      {{"--verison"}, "unknown option --verison; did you mean --version?"},
      {{"import", "--frce", "board.json", "a"}, "unknown option --frce; did you mean --force?"},
      {{"import", "--follow-link", "board.json", "a"}, "unknown option --follow-link; did you mean --follow-links?"},
      {{"find", "--hlep", "a"}, "unknown option --hlep; did you mean --help?"},
      // --force is import's: no other command's nearest.
      {{"export", "--frce"}, "unknown option --frce"},
      {{"--frce", "import"}, "unknown option --frce"},
      {{"export", "a", "b"}, "export takes at most one directory"},
      {{"export", "--force"}, "unknown option --force"},
      {{"import", "board.json"}, "import takes a document and a directory"},
      {{"import", "board.json", "a", "b"}, "import takes a document and a directory"},
      {{"import", "--quiet", "board.json", "a"}, "unknown option --quiet"},
      {{"--help", "export", "import"}, "--help takes at most one command"},
      {{"check"}, "check takes one document"},
      {{"check", "a.json", "b.json"}, "check takes one document"},
      {{"check", "--force", "a.json"}, "unknown option --force"},
      {{"schema", "board.json"}, "schema takes no operand"},
  };
  for (const auto& [arguments, problem] : cases) {
    SCOPED_TRACE(problem);
    RunResult r = Qbbsconf(arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "qbbsconf: " + problem + " (see qbbsconf --help)\n");
  }
}

TEST_F(QbbsconfTest, TheSchemaIsWrittenOnStandardOutput) {
  RunResult r = Qbbsconf({"schema"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
  EXPECT_TRUE(r.output.starts_with("{\n  \"$schema\": \"https://json-schema.org/draft/2020-12/schema\",\n"))
      << r.output.substr(0, 200);
  EXPECT_NE(r.output.find("\"const\": \"qbbsconf 2\""), std::string::npos);
  EXPECT_TRUE(r.output.ends_with("}\n"));
}

TEST_F(QbbsconfTest, HelpAndVersion) {
  RunResult help = Qbbsconf({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(
      help.output.starts_with("Usage: qbbsconf export [DIR] [-o FILE]\n       qbbsconf import FILE DIR [--force] "
                              "[--follow-links] [--dry-run]\n"))
      << help.output;
  EXPECT_EQ(help.errors, "");
  RunResult version = Qbbsconf({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("qbbsconf 1.00\nqbbs-config-dump: ")) << version.output;
  EXPECT_NE(version.output.find("\nLicense MIT: <https://opensource.org/licenses/MIT>\n"), std::string::npos);
}

}  // namespace
}  // namespace qbbs::test

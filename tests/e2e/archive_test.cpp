// qbbsconf on boards where archivists keep them: `export ARCHIVE[:FOLDER]`
// and `find` over a tree of folders and archives, run as a user runs them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "examples/generator/msg_area_file.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"

#ifdef QBBS_ARCHIVES

#include <nlohmann/json.hpp>

#include "tests/support/archive_builder.h"
#include "tests/support/external_tool.h"
#include "tests/support/letter_case.h"
#include "tests/support/output_lines.h"
#endif

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// Runs qbbsconf on archives and folders and compares its exit status, standard output and standard
// error with exact text wherever that text is fixed. Without QBBS_ARCHIVES a single test remains,
// for the refusal of each command; with it, DemoMembers supplies board files, ArchiveOf packs them
// in memory and Put writes the result to disk before a run. The expected document is not spelled
// out here: it comes from exporting the same board as a plain folder, or for `find` from exporting
// the location it printed. The tests on CollectionTest share the tree that its SetUp builds, and
// some add to it before they run the program.
class ArchiveTest : public QbbsconfFixture {};

#ifndef QBBS_ARCHIVES

TEST_F(ArchiveTest, ABuildWithoutLibarchiveSaysSo) {
  // Four bytes are enough, the mark that opens a ZIP entry: the answer must be the same with a
  // folder named, without one, and for `find` on the folder around it.
  WriteBytes(Work() / "boards.zip", "PK\x03\x04");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"export", (Work() / "boards.zip").string()},
        std::vector<std::string>{"export", (Work() / "boards.zip").string() + ":QBBS"},
        std::vector<std::string>{"find", Work().string()}}) {
    RunResult r = Qbbsconf(arguments);
    EXPECT_EQ(r.status, 1) << arguments[0];
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, "qbbsconf: archives are not supported in this build\n");
  }
}

#else

using Json = nlohmann::ordered_json;

// The largest board file a document describes: 1 MiB.
constexpr std::uint64_t MaxBoardFileSizeForTests = 1 << 20;

// The demo board's files in `folder` of an archive, in small letters.
std::vector<Member> DemoMembers(const std::string& folder) {
  std::vector<Member> members;
  for (const build::BoardFile& file : build::DemoBoardFiles()) {
    // An empty folder gives bare names, so the board lies at the archive's root; joining with "/"
    // regardless would make "/quickcfg.dat", an absolute name, which `find` reports as a different
    // folder.
    members.push_back({folder.empty() ? SmallLetters(file.name) : folder + "/" + SmallLetters(file.name), file.bytes});
  }
  return members;
}

class ArchiveExportTest : public ArchiveTest, public ::testing::WithParamInterface<ArchiveFormat> {};

TEST_P(ArchiveExportTest, TheDocumentIsThatOfTheUnpackedFolderByteForByte) {
  const fs::path unpacked = NewFolder("unpacked") / "Boards" / "QBBS";
  fs::create_directories(unpacked);
  std::vector<Member> members = DemoMembers("Boards/QBBS");
  // A member's path already starts with Boards/QBBS, so it is joined to the folder two levels up.
  // Joined to `unpacked` itself, the files would land in Boards/QBBS/Boards/QBBS and the export
  // below would find no board where it looks.
  for (const Member& member : members) Put(unpacked.parent_path().parent_path() / member.path, member.bytes);
  // Added after the loop, so it is in the archive and not in the folder. A file that is no board
  // file must neither change the document nor make Boards count as a second candidate when no
  // folder is named.
  members.push_back({"Boards/README.TXT", {'h', 'i', '\n'}});
  // The extension belongs to no format, so each format has to be recognised by its content.
  const fs::path archive = Board() / "boards.archive";
  Put(archive, ArchiveOf(GetParam(), members));

  RunResult folder = Qbbsconf({"export", unpacked.string()});
  ASSERT_EQ(folder.status, 0) << folder.errors;
  // Four ways to the same board: no folder, which works as just one folder holds board files; the
  // name as stored; other letter case with a "/" at the end; and a leading "./".
  for (const std::string& operand : {archive.string(), archive.string() + ":Boards/QBBS",
                                     archive.string() + ":boards/qbbs/", archive.string() + ":./Boards/QBBS"}) {
    RunResult r = Qbbsconf({"export", operand});
    EXPECT_EQ(r.status, 0) << operand;
    EXPECT_EQ(r.errors, "") << operand;
    EXPECT_EQ(r.output, folder.output) << operand;
  }
}

// LHA is read where liblhasa was found.
const ArchiveFormat ExportedFormats[] = {
    ArchiveFormat::Zip,
    ArchiveFormat::SevenZip,
    ArchiveFormat::TarGzip,
#ifdef QBBS_LHASA
    ArchiveFormat::Lha,
#endif
};

// The format's name becomes the end of the test's name, which googletest requires to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, ArchiveExportTest, ::testing::ValuesIn(ExportedFormats),
                         [](const auto& info) { return FormatName(info.param); });

TEST_F(ArchiveTest, SeveralFoldersWithBoardFilesAreListedAndOneMustBeNamed) {
  std::vector<Member> members = DemoMembers("A");
  for (const Member& member : DemoMembers("B")) members.push_back(member);
  // The third board lies at the root of an archive inside the archive, so the list of candidates
  // has to show a nested location too.
  members.push_back({"C.zip", ArchiveOf(ArchiveFormat::Zip, DemoMembers(""))});
  const std::string archive = (Board() / "two.zip").string();
  // A 7z archive under a .zip name: the content decides here as well.
  Put(archive, ArchiveOf(ArchiveFormat::SevenZip, members));

  // With three candidates none is picked: the run fails without a document, and each line of the
  // list is an operand that can be given to `export` as it stands.
  RunResult r = Qbbsconf({"export", archive});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "qbbsconf: " + archive + ": several folders hold board files; name one as " + archive +
                          ":FOLDER\n" + "qbbsconf:   " + archive + ":A\n" + "qbbsconf:   " + archive + ":B\n" +
                          "qbbsconf:   " + archive + ":C.zip:.\n");

  const fs::path unpacked = NewFolder("unpacked");
  for (const Member& member : DemoMembers("")) Put(unpacked / member.path, member.bytes);
  const std::string expected = Qbbsconf({"export", unpacked.string()}).output;
  // Letter case is ignored in folder names and in the name of the inner archive, and after the
  // inner archive ".", nothing and "/" all mean its root. Each form must give the same bytes as
  // the folder.
  for (const std::string inside : {":A", ":b", ":C.zip:.", ":C.zip:", ":c.ZIP:/"}) {
    r = Qbbsconf({"export", archive + inside});
    EXPECT_EQ(r.status, 0) << inside << r.errors;
    EXPECT_EQ(r.output, expected) << inside;
  }

  // A folder that is not there is reported with the operand as typed, not with the list of folders
  // that would have served.
  r = Qbbsconf({"export", archive + ":D"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "qbbsconf: " + archive + ":D: no board files there\n");
}

// An archive inside an archive is named as a folder would be: its one
// folder that holds board files is taken, and where several do, each is
// listed, as for an archive named at the top.
TEST_F(ArchiveTest, AnArchiveInsideIsTakenAsAFolderIs) {
  const fs::path unpacked = NewFolder("unpacked inner");
  for (const Member& member : DemoMembers("")) Put(unpacked / member.path, member.bytes);
  const std::string expected = Qbbsconf({"export", unpacked.string()}).output;

  const std::string one = (Board() / "outer.zip").string();
  Put(one, ArchiveOf(ArchiveFormat::Zip, {{"board.zip", ArchiveOf(ArchiveFormat::Zip, DemoMembers("BBS"))}}));
  for (const std::string inside : {":board.zip", ":board.zip:BBS", ":BOARD.ZIP:bbs"}) {
    const RunResult r = Qbbsconf({"export", one + inside});
    EXPECT_EQ(r.status, 0) << inside << r.errors;
    EXPECT_EQ(r.output, expected) << inside;
  }

  std::vector<Member> two = DemoMembers("A");
  for (const Member& member : DemoMembers("B")) two.push_back(member);
  const std::string several = (Board() / "outer-two.zip").string();
  Put(several, ArchiveOf(ArchiveFormat::Zip, {{"boards.zip", ArchiveOf(ArchiveFormat::Zip, two)}}));
  const RunResult r = Qbbsconf({"export", several + ":boards.zip"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "qbbsconf: " + several + ":boards.zip: several folders hold board files; name one as " + several +
                          ":boards.zip:FOLDER\nqbbsconf:   " + several + ":boards.zip:A\nqbbsconf:   " + several +
                          ":boards.zip:B\n");
}

TEST_F(ArchiveTest, AnArchiveThatCannotServeGivesStatusOneAndSaysWhy) {
  const std::string archive = (Board() / "b.zip").string();
  struct Case {
    const char* what;
    ArchiveBytes bytes;
    std::string errors;  // standard error, or its start when it ends with the reason libarchive gives
  };
  std::vector<Member> oversized = DemoMembers("QBBS");
  // The zeros come on top of the file's own bytes, so 1048576 of them already pass the limit. A
  // member without bytes of its own needs one more, as in CollectionTest's big/QUICKCFG.DAT.
  oversized[0].zeros = MaxBoardFileSizeForTests;
  const ArchiveBytes whole = ArchiveOf(ArchiveFormat::TarGzip, DemoMembers("QBBS"));
  // The outermost archive counts as the first level: b.zip, 1.zip and 2.zip make three, so 3.zip
  // is the fourth and stays unopened. The board is inside it, which is why `export` adds a second
  // line, that the archive holds no board files.
  const ArchiveBytes tooDeep = ArchiveOf(
      ArchiveFormat::Zip,
      {{"1.zip", ArchiveOf(ArchiveFormat::Zip,
                           {{"2.zip", ArchiveOf(ArchiveFormat::Zip,
                                                {{"3.zip", ArchiveOf(ArchiveFormat::Zip, DemoMembers(""))}})}})}});
  const std::vector<Case> cases = {
      {"oversized", ArchiveOf(ArchiveFormat::Zip, oversized),
       "qbbsconf: " + archive + ":QBBS/quickcfg.dat: larger than 1048576 bytes\n"},
      {"not an archive",
       {'h', 'e', 'l', 'l', 'o', '\n'},
       "qbbsconf: " + archive + ": not an archive of a format qbbsconf reads\n"},
      {"cut short", ArchiveBytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)),
       "qbbsconf: " + archive + ": cannot be read: "},
      {"no board", ArchiveOf(ArchiveFormat::Zip, {{"QBBS/README", {'x'}}}),
       "qbbsconf: " + archive + ": holds no board files\n"},
      {"too deep", tooDeep,
       "qbbsconf: " + archive + ":1.zip:2.zip:3.zip: an archive nested more than 3 deep, not read\n" +
           "qbbsconf: " + archive + ": holds no board files\n"},
  };
  for (const Case& c : cases) {
    // Every case overwrites the same path, so the messages above can be built from `archive`
    // before any of the files exists.
    Put(archive, c.bytes);
    RunResult r = Qbbsconf({"export", archive});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.output, "") << c.what;
    // The end of the expected text picks the check. With a newline the whole of standard error
    // must match; without one, as for the archive cut short, the text must be its start, and the
    // line count then ensures that nothing follows libarchive's reason.
    if (c.errors.ends_with('\n')) {
      EXPECT_EQ(r.errors, c.errors) << c.what;
    } else {
      EXPECT_TRUE(r.errors.starts_with(c.errors)) << c.what << ": " << r.errors;
      EXPECT_EQ(Lines(r.errors).size(), 1u) << c.what << ": " << r.errors;
    }
  }
}

// Damage that libarchive reports as a warning or a retry, or that only the
// end of a compressed stream shows, made in archives of the real tools.
TEST_F(ArchiveTest, ADamagedArchiveIsAFailureOfThatArchiveAndGivesNoDocument) {
  const fs::path tar = FindOnPath("tar");
  if (tar.empty()) GTEST_SKIP() << "no tar on the PATH";
  const fs::path made = NewFolder("made");
  fs::create_directories(made / "BBS");
  PutDemoBoard(made / "BBS");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* archive;
    // The byte whose lowest bit is flipped, from the archive's bytes.
    std::size_t (*damaged)(const ArchiveBytes& bytes);
    std::size_t cut = 0;  // or the bytes cut from its end
  };
  const std::vector<Case> cases = {
      {"the header checksum of a board file in a GNU tar",
       {"--format=gnu", "-cf", "board.tar", "BBS"},
       "board.tar",
       [](const ArchiveBytes& bytes) {
         const std::string name = "BBS/MSGCFG.DAT";
         for (std::size_t at = 0; at + 512 <= bytes.size(); at += 512) {
           if (std::equal(name.begin(), name.end(), bytes.begin() + static_cast<long>(at)) &&
               bytes[at + name.size()] == 0)
             return at + 150;  // inside the checksum's octal digits (148 to 155)
         }
         return std::size_t{0};
       }},
      {"the CRC-32 in the trailer of a gzip stream",
       {"--format=gnu", "-czf", "board.tar.gz", "BBS"},
       "board.tar.gz",
       [](const ArchiveBytes& bytes) { return bytes.size() - 8; }},
      // Records of 4 MiB, mostly zero bytes after the board: the stream
      // cut short ends well past the tar's end, and before its trailer.
      {"a gzip stream cut short past the tar's end",
       {"--format=gnu", "-b", "8192", "-czf", "board.tar.gz", "BBS"},
       "board.tar.gz",
       nullptr,
       200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = RunTool(tar, c.arguments, made);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string archive = (NewFolder(std::string("damaged-") + c.archive) / c.archive).string();
    const std::string text = ReadBytes(made / c.archive);
    ArchiveBytes bytes(text.begin(), text.end());
    if (c.damaged) {
      const std::size_t at = c.damaged(bytes);
      ASSERT_GT(at, 0u);
      bytes[at] ^= 1;
    } else {
      ASSERT_GT(bytes.size(), c.cut);
      bytes.resize(bytes.size() - c.cut);
    }
    Put(archive, bytes);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"export", archive}, std::vector<std::string>{"find", archive}}) {
      RunResult r = Qbbsconf(arguments);
      EXPECT_EQ(r.status, 1) << arguments[0];
      EXPECT_EQ(r.output, "") << arguments[0];
      EXPECT_TRUE(r.errors.starts_with("qbbsconf: " + archive + ": cannot be read: ")) << arguments[0] << r.errors;
      EXPECT_EQ(Lines(r.errors).size(), 1u) << arguments[0] << ": " << r.errors;
    }
  }
}

// A CD image of 400 small ZIP archives, each of 11 members of zeros that
// pack small, and one ZIP of the board: what looking at each member
// decodes is a few KiB, far within the limit, and the board is read.
TEST_F(ArchiveTest, AnImageOfManyArchivesGivesItsBoardWithinTheLimit) {
  for (const char* tool : {"zip", "bsdtar"}) {
    if (FindOnPath(tool).empty()) GTEST_SKIP() << "no " << tool << " on the PATH";
  }
  const fs::path root = NewFolder("cd");
  fs::create_directories(root / "cd" / "zips");
  fs::create_directories(root / "packing" / "BBS");
  PutDemoBoard(root / "packing" / "BBS");
  for (int i = 1; i <= 11; ++i) {
    std::string name = std::to_string(i);
    name += ".bin";  // one piece at a time, which GCC 12 at -O3 does not take for an overlapping copy
    Put(root / "packing" / ("f" + name), std::vector<std::uint8_t>(100000, 0));
  }
  const std::string script =
      "cd packing && zip -q -r ../cd/board.zip BBS && zip -q ../one.zip f*.bin && cd .. && "
      "for i in $(seq 1 400); do cp one.zip cd/zips/z$i.zip; done && "
      "bsdtar --format=iso9660 -cf shareware.iso -C cd .";
  const ToolRun made = RunTool(FindOnPath("sh"), {"-c", script}, root);
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::string image = (root / "shareware.iso").string();

  const fs::path unpacked = NewFolder("unpacked");
  PutDemoBoard(unpacked);
  const RunResult folder = Qbbsconf({"export", unpacked.string()});
  const RunResult exported = Qbbsconf({"export", image + ":board.zip:BBS"});
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.errors, "");
  EXPECT_EQ(exported.output, folder.output);
  const RunResult found = Qbbsconf({"find", image});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.errors, "");
  const std::vector<std::string> lines = Lines(found.output);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Json::parse(lines[0])["location"], image + ":board.zip:BBS");
}

// A small collection: a folder board, an archive with a board and another
// archive inside it, a broken archive, a board behind a name with control
// bytes beside an oversized one and boards by relative and absolute names,
// a symbolic link to a board folder, a file of no archive format.
class CollectionTest : public ArchiveTest {
 protected:
  void SetUp() override {
    root_ = NewFolder("collection");
    fs::create_directories(root_ / "a-board");
    fs::create_directories(root_ / "d");
    for (const build::BoardFile& file : build::DemoBoardFiles())
      Put(root_ / "a-board" / SmallLetters(file.name), file.bytes);
    std::vector<Member> b = DemoMembers("QBBS");
    // A second board in b.zip, one archive deeper and at that archive's root, so b.zip alone gives
    // two `find` lines.
    b.push_back({"old/inner.7z", ArchiveOf(ArchiveFormat::SevenZip, DemoMembers(""))});
    Put(root_ / "b.zip", ArchiveOf(ArchiveFormat::Zip, b));
    const ArchiveBytes whole = ArchiveOf(ArchiveFormat::TarGzip, DemoMembers("QBBS"));
    Put(root_ / "c-broken.tgz", ArchiveBytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    // The folder's name holds the terminal sequence for red text. Output must carry it as JSON,
    // and `export` must still find the folder when given the raw bytes.
    std::vector<Member> e = DemoMembers("x\x1b[31m");
    // One byte over the limit, 1048577 in all. It costs a message of its own but must not stop the
    // other boards in the same archive from being listed.
    e.push_back({"big/QUICKCFG.DAT", {}, MaxBoardFileSizeForTests + 1});
    // Two names that unpacking could place outside the target folder. The one with ".." is refused
    // with a message; the absolute one is read as a board in the folder "/abs", with this single
    // file.
    e.push_back({"../../QUICKCFG.DAT", build::Bytes(19, 0)});
    e.push_back({"/abs/QUICKCFG.DAT", build::Bytes(19, 0)});
    Put(root_ / "d" / "e.tgz", ArchiveOf(ArchiveFormat::TarGzip, e));
    Put(root_ / "notes.txt", {'n', 'o', '\n'});
    // A walk does not follow this link, so a-board is listed once in `find` on the whole
    // collection. Named as an argument, the link is followed.
    fs::create_directory_symlink(root_ / "a-board", root_ / "link");
  }

  // The document that `export` gives for `operand`, as a value.
  Json ExportOf(const std::string& operand) {
    // A failed export is recorded with EXPECT, as googletest's ASSERT cannot be used in a function
    // that returns a value. Parsing then throws if the output is no JSON, which fails the test as
    // well.
    RunResult r = Qbbsconf({"export", operand});
    EXPECT_EQ(r.status, 0) << operand << ": " << r.errors;
    return Json::parse(r.output);
  }

  fs::path root_;
};

TEST_F(CollectionTest, FindWritesOneLineForEachBoardInByteOrderAndNamesWhatItSkipped) {
  const std::string root = root_.string();
  RunResult r = Qbbsconf({"find", root});
  EXPECT_EQ(r.status, 1) << "something was skipped";
  const std::vector<std::string> lines = Lines(r.output);
  ASSERT_EQ(lines.size(), 5u) << r.output.substr(0, 2000);
  struct Expected {
    std::string path;
    std::optional<std::vector<std::string> > inside;
    std::string firstFile;  // the QUICKCFG.DAT name found
    std::string exportOperand;
  };
  const std::vector<Expected> expected = {
      {root + "/a-board", std::nullopt, "quickcfg.dat", root + "/a-board"},
      {root + "/b.zip", std::vector<std::string>{"QBBS"}, "QBBS/quickcfg.dat", root + "/b.zip:QBBS"},
      {root + "/b.zip", std::vector<std::string>{"old/inner.7z", ""}, "quickcfg.dat", root + "/b.zip:old/inner.7z:."},
      {root + "/d/e.tgz", std::vector<std::string>{"/abs"}, "/abs/QUICKCFG.DAT", root + "/d/e.tgz:/abs"},
      {root + "/d/e.tgz", std::vector<std::string>{"x\x1b[31m"}, "x\x1b[31m/quickcfg.dat", root + "/d/e.tgz:x\x1b[31m"},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Json line = Json::parse(lines[i]);
    EXPECT_EQ(line["path"], expected[i].path) << i;
    if (expected[i].inside) {
      EXPECT_EQ(line["inside"], *expected[i].inside) << i;
    } else {
      EXPECT_FALSE(line.contains("inside")) << i;
    }
    EXPECT_EQ(line["location"], expected[i].exportOperand) << i;
    EXPECT_EQ(line["files"]["QUICKCFG.DAT"], expected[i].firstFile) << i;
    EXPECT_EQ(line["files"].size(), i == 3 ? 1u : 4u) << i;
    // Only the one short file is named as such.
    if (i == 3) {
      EXPECT_EQ(line["bytesPastRecords"], Json({{"QUICKCFG.DAT", 19}})) << i;
    } else {
      EXPECT_FALSE(line.contains("bytesPastRecords")) << i;
    }
    EXPECT_EQ(line["document"], ExportOf(expected[i].exportOperand)) << i;
  }
  // JSON's escape of the control byte, its hexadecimal digits in either case.
  EXPECT_TRUE(lines[4].find("x\\u001b[31m") != std::string::npos || lines[4].find("x\\u001B[31m") != std::string::npos)
      << "JSON escapes the control byte";
  const std::vector<std::string> errors = Lines(r.errors);
  ASSERT_EQ(errors.size(), 4u) << r.errors;
  EXPECT_TRUE(errors[0].starts_with("qbbsconf: " + root + "/c-broken.tgz: cannot be read: ")) << errors[0];
  EXPECT_EQ(errors[1], "qbbsconf: " + root + "/d/e.tgz:big/QUICKCFG.DAT: larger than 1048576 bytes");
  // GNU tar and bsdtar refuse to unpack it.
  EXPECT_EQ(errors[2], "qbbsconf: " + root + "/d/e.tgz:../../QUICKCFG.DAT: a name with \"..\" in it, not read");
  // A file short of its record is named, and skips nothing.
  EXPECT_EQ(errors[3], "qbbsconf: " + root +
                           "/d/e.tgz:/abs: QUICKCFG.DAT is 19 bytes, short of its 2084-byte record: the document keeps "
                           "them under bytesPastLastRecord, and has no systemConfiguration");
  EXPECT_FALSE(fs::exists(root_.parent_path().parent_path() / "QUICKCFG.DAT")) << "nothing is unpacked";
}

TEST_F(CollectionTest, ANameWithControlBytesIsEscapedInAMessage) {
  Put(root_ / "f.zip", ArchiveOf(ArchiveFormat::Zip, {{"evil\x1b]0;\n/MSGCFG.DAT", {}, MaxBoardFileSizeForTests + 1}}));
  RunResult r = Qbbsconf({"find", (root_ / "f.zip").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "qbbsconf: " + (root_ / "f.zip").string() +
                          ":evil\\u001b]0;\\u000a/MSGCFG.DAT: larger than 1048576 bytes\n");
}

TEST_F(CollectionTest, WithNothingSkippedTheStatusIsZeroAndNothingIsShownWithoutATerminal) {
  const fs::path archiveLink = NewFolder("links") / "b-link.zip";
  fs::create_symlink(root_ / "b.zip", archiveLink);
  // Two boards in b.zip, one in a-board, one through the folder link and two through the archive
  // link make six. b.zip is given before a-board to show that arguments keep their order and are
  // not sorted.
  RunResult r = Qbbsconf({"find", (root_ / "b.zip").string(), (root_ / "a-board").string(), (root_ / "link").string(),
                          archiveLink.string()});
  EXPECT_EQ(r.status, 0);
  // Standard error is no terminal here, so the progress line must be absent as well as any
  // message.
  EXPECT_EQ(r.errors, "");
  const std::vector<std::string> lines = Lines(r.output);
  ASSERT_EQ(lines.size(), 6u) << "the paths in the order given; a link given by name is followed";
  EXPECT_EQ(Json::parse(lines[2])["path"], (root_ / "a-board").string());
  // A link is reported under its own name, not its target's, and so is the archive link in the two
  // lines after it.
  EXPECT_EQ(Json::parse(lines[3])["path"], (root_ / "link").string());
  EXPECT_EQ(Json::parse(lines[4])["path"], archiveLink.string());
  EXPECT_EQ(Json::parse(lines[5])["location"], archiveLink.string() + ":old/inner.7z:.");
}

TEST_F(CollectionTest, AFailedWriteEndsTheRunWithStatusOne) {
  // Writes to /dev/full fail as on a full disk. Only the text up to the parenthesis is looked for,
  // because the system's reason follows it.
  RunResult r = Qbbsconf({"find", root_.string()}, {.output = Output::DevFull});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("qbbsconf: cannot write to standard output ("), std::string::npos) << r.errors;

  // Closed from the start, it is the one thing said: nothing is walked for
  // lines that could go nowhere, so the broken archive goes unmentioned.
  r = Qbbsconf({"find", root_.string()}, {.output = Output::Closed});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "qbbsconf: cannot write to standard output (it was closed when qbbsconf started)\n");
}

// A folder's name is ordered as the paths of the files in it are, with its
// "/" after it: "a-b/" comes before "a/", since '-' is a lower byte than '/'.
TEST_F(CollectionTest, AFolderIsOrderedByItsNameWithTheSeparatorAfterIt) {
  const fs::path walked = NewFolder("order") / "coll";
  // The names are chosen for neighbouring bytes: '-' is 0x2D, '.' 0x2E, '/' 0x2F and '0' 0x30.
  // With "/" after it, "a" falls between "a.b" and "a0"; sorted by bare names it would come first.
  for (const char* name : {"a", "a-b", "a.b", "a0"}) {
    fs::create_directories(walked / name);
    PutDemoBoard(walked / name);
  }
  RunResult r = Qbbsconf({"find", walked.string()});
  EXPECT_EQ(r.status, 0) << r.errors;
  std::vector<std::string> paths;
  for (const std::string& line : Lines(r.output)) paths.push_back(Json::parse(line)["path"]);
  const std::string coll = walked.string();
  EXPECT_EQ(paths, (std::vector<std::string>{coll + "/a-b", coll + "/a.b", coll + "/a", coll + "/a0"}));
}

TEST_F(CollectionTest, EachLimitIsMetWithOneLineThatNamesTheArchiveAndTheWalkGoesOn) {
  const fs::path limits = root_ / "limits";
  fs::create_directories(limits / "z-board");
  // 300 MiB of zeros pack into a small file but pass the 256 MiB allowed for one archive. The
  // member is no board file, so what is inflated counts whatever its name.
  Put(limits / "1-bomb.tgz", ArchiveOf(ArchiveFormat::TarGzip, {{"zeros.bin", {}, std::uint64_t{300} << 20}}));
  // cpio does not compress, so inner.cpio is itself over 40 MiB: above the 32 MiB for an inner
  // archive, yet well below the 256 MiB, so that just the one limit is met.
  Put(limits / "2-large-inner.zip",
      ArchiveOf(ArchiveFormat::Zip,
                {{"inner.cpio", ArchiveOf(ArchiveFormat::Cpio, {{"a", {1}}, {"b", {}, 40u << 20}})}}));
  // The formats alternate to show that depth is counted across them, not for each format apart.
  Put(limits / "3-deep.zip",
      ArchiveOf(
          ArchiveFormat::Zip,
          {{"1.7z", ArchiveOf(ArchiveFormat::SevenZip,
                              {{"2.zip", ArchiveOf(ArchiveFormat::Zip,
                                                   {{"3.zip", ArchiveOf(ArchiveFormat::Zip, DemoMembers(""))}})}})}}));
  // "z-board" sorts after the three numbered archives, so its line can appear only if the walk
  // went on past all three limits.
  for (const Member& member : DemoMembers("")) Put(limits / "z-board" / member.path, member.bytes);
  RunResult r = Qbbsconf({"find", limits.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "qbbsconf: " + (limits / "1-bomb.tgz").string() +
                          ": cannot be read: more than 256 MiB inflated, the limit for one archive\n" +
                          "qbbsconf: " + (limits / "2-large-inner.zip").string() +
                          ":inner.cpio: an archive inside an archive larger than 32 MiB, not read\n" +
                          "qbbsconf: " + (limits / "3-deep.zip").string() +
                          ":1.7z:2.zip:3.zip: an archive nested more than 3 deep, not read\n");
  const std::vector<std::string> lines = Lines(r.output);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Json::parse(lines[0])["path"], (limits / "z-board").string()) << "the walk went on";
}

// The summary that a find on a terminal ends with, after its progress line.
std::string Summary(const std::string& counts) { return "qbbsconf: " + counts; }

TEST_F(CollectionTest, OnATerminalAProgressLineIsRedrawnInPlaceAndGivesWayToASummaryThatStays) {
  RunResult r = Run("qbbsconf", {.errorsOnTerminal = true,
                                 .arguments = {"find", (root_ / "b.zip").string(), (root_ / "a-board").string()}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Lines(r.output).size(), 3u);
  const std::string& shown = r.display;
  ASSERT_TRUE(shown.starts_with("\rqbbsconf: 1 file and 2 archives looked at, 2 boards found")) << shown;
  // The summary is the last line, and the only one that ends.
  const std::size_t summary = shown.rfind("\rqbbsconf: 3 boards found; ");
  ASSERT_NE(summary, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(summary + 1), Summary("3 boards found; 5 files and 2 archives looked at; no problems") + "\n");
  EXPECT_EQ(shown.find('\n'), shown.size() - 1);
  // The progress line before it erased in place.
  const std::size_t last = shown.rfind("\rqbbsconf: ", summary - 1);
  const std::size_t width = shown.find_first_of('\r', last + 1) - last - 1;
  std::string erased(width + 1, ' ');
  erased.front() = '\r';
  EXPECT_EQ(shown.substr(last + 1 + width, width + 1), erased) << "erased before the summary";
}

// However fast the boards come (eleven well within the 100 ms between two
// progress lines), the line shown last before the summary counts every
// board written; the summary counts the problems named.
TEST_F(CollectionTest, TheProgressLineShowsAtLeastWhatWasWrittenAndTheSummaryTheProblems) {
  const fs::path many = root_ / "many";
  for (int i = 0; i < 11; ++i) {
    const fs::path board = many / ("board" + std::to_string(i));
    fs::create_directories(board);
    for (const Member& member : DemoMembers("")) Put(board / member.path, member.bytes);
  }
  RunResult r = Run("qbbsconf", {.errorsOnTerminal = true, .arguments = {"find", many.string()}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Lines(r.output).size(), 11u);
  std::string shown = r.display;
  std::size_t summary = shown.rfind("\rqbbsconf: 11 boards found; ");
  ASSERT_NE(summary, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(summary + 1),
            Summary("11 boards found; 44 files and 0 archives looked at; no problems") + "\n");
  const std::size_t last = shown.rfind("\rqbbsconf: ", summary - 1);
  ASSERT_NE(last, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(last + 1, shown.find('\r', last + 1) - last - 1),
            "qbbsconf: 44 files and 0 archives looked at, 11 boards found")
      << shown;

  // An archive that cannot be read counts as a file, not as an archive read.
  Put(many / "broken.zip", std::vector<std::uint8_t>{'P', 'K', 3, 4, 0});
  r = Run("qbbsconf", {.errorsOnTerminal = true, .arguments = {"find", many.string()}});
  EXPECT_EQ(r.status, 1);
  shown = r.display;
  summary = shown.rfind("\rqbbsconf: 11 boards found; ");
  ASSERT_NE(summary, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(summary + 1),
            Summary("11 boards found; 45 files and 0 archives looked at; 1 problem named above") + "\n");
}

// The progress line counts what the walk is done with, each count in the
// singular or the plural as it calls for: first shown once the first
// folder's board files, or the first file, have been looked at.
TEST_F(CollectionTest, TheProgressLineCountsWhatIsDoneInTheSingularOrThePlural) {
  Put(root_ / "one.zip", ArchiveOf(ArchiveFormat::Zip, DemoMembers("QBBS")));
  struct ProgressCase {
    const char* what;
    fs::path path;
    std::string first;  // the first progress line
  };
  // An archive given by path counts as a file and as an archive, while one inside it counts as an
  // archive only: b.zip is 1 file and 2 archives. Zero takes the plural.
  const ProgressCase cases[] = {
      {"a folder of four board files", root_ / "a-board", "4 files and 0 archives looked at, 1 board found"},
      {"a file of no archive format", root_ / "notes.txt", "1 file and 0 archives looked at, 0 boards found"},
      {"an archive of one board", root_ / "one.zip", "1 file and 1 archive looked at, 1 board found"},
      {"an archive with one inside it", root_ / "b.zip", "1 file and 2 archives looked at, 2 boards found"},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = Run("qbbsconf", {.errorsOnTerminal = true, .arguments = {"find", c.path.string()}});
    // This includes notes.txt: for `find` a file of no archive format is nothing skipped, whereas
    // `export` fails on such a file.
    EXPECT_EQ(r.status, 0);
    const std::string& shown = r.display;
    ASSERT_TRUE(shown.starts_with('\r')) << shown;
    // The text between the first two carriage returns: in "\rabc\r" the second is at 4, so 3
    // characters are taken from position 1.
    EXPECT_EQ(shown.substr(1, shown.find('\r', 1) - 1), "qbbsconf: " + c.first) << shown;
  }
}

#endif

}  // namespace
}  // namespace qbbs::test

// Every location that `find` prints gives, exported, exactly the document
// `find` printed with it, and the board is the one unpacking gives: folders
// whose board files are links or are no files, archives whose member names
// unpacking reads otherwise than they are written, folders named like a
// drive, names that are not UTF-8. Archives are made by the real tools
// where Debian has them, and byte by byte where no tool writes such names.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/document_json.h"
#include "tests/support/external_tool.h"
#include "tests/support/output_lines.h"
#include "tests/support/zip_writer.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// The demo board's file `name` (in capitals).
build::Bytes DemoFile(const std::string& name) {
  for (const build::BoardFile& file : build::DemoBoardFiles()) {
    if (file.name == name) return file.bytes;
  }
  // A name the demo board lacks is recorded as a failure that does not stop the test, and the
  // caller goes on with empty bytes. The comparison above is exact, so names must be given in
  // capitals.
  ADD_FAILURE() << "no demo file " << name;
  return {};
}

const std::vector<std::string> AllFour = {"QUICKCFG.DAT", "MSGCFG.DAT", "FILECFG.DAT", "EVENTCFG.DAT"};

// A ZIP archive of stored members, the names written as given.
ArchiveBytes StoredZip(const std::vector<std::pair<std::string, build::Bytes>>& members) {
  std::vector<ZipMember> zip;
  // The bytes are passed twice because a stored member's data in the archive is its content
  // unchanged.
  for (const auto& [name, bytes] : members) zip.push_back({name, bytes, 0, 0, bytes});
  return WriteZip(zip);
}

// "@" in a text stands for the walked folder's path.
std::string Rooted(const std::string& text, const fs::path& root) {
  std::string out;
  // Every "@" is replaced, so an expected text cannot hold a literal one. The root goes in as it
  // stands, without percent-encoding: "@/bbs" matches what find prints only while the root's own
  // path is UTF-8 and has no '%' in it.
  for (const char c : text) out += c == '@' ? root.string() : std::string(1, c);
  return out;
}

// A board that `find` is to print: its location as printed, and the demo
// board's files that unpacking leaves there, in capitals.
struct ExpectedBoard {
  // In the printed form '%' is "%25" and a byte that is not part of valid UTF-8 is '%' with two
  // capital hex digits.
  std::string location;
  // The order does not matter, since the files are only written into one folder to be exported
  // from there.
  std::vector<std::string> files;
};

// One collection and all that find should say about it. The boards and the error lines are
// compared one by one in the order find prints them, so a case lists them in that order.
struct LocationCase {
  const char* name;
  const char* tool;  // the program the case is made with; nullptr for none
  // Makes the collection under the folder given, with `tool` at its path.
  std::function<void(const fs::path& root, const fs::path& tool)> make;
  std::vector<ExpectedBoard> boards;
  std::vector<std::string> errors;  // find's standard error, a line each
  // A location that export refuses with the same lines as find.
  std::string refused{};
};

// A case is shown by its name.
void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.name; }

// Missing parent folders are created, so a case can name a deep path straight away.
void PutFile(const fs::path& path, const build::Bytes& bytes) {
  fs::create_directories(path.parent_path());
  WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

// Each name serves both to look up the demo file and to name the file written. For a name in small
// letters, call PutFile with the demo file's capital name beside it.
void PutFiles(const fs::path& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) PutFile(folder / name, DemoFile(name));
}

// Runs `tool` in `folder`, failing the test when it fails.
void Pack(const fs::path& tool, const std::vector<std::string>& arguments, const fs::path& folder) {
  // A failed assertion here leaves this function only. The case that called it runs on, and the
  // test looks for the fatal failure once the case is made.
  const ToolRun run = RunTool(tool, arguments, folder);
  ASSERT_EQ(run.status, 0) << tool << ": " << run.errors;
}

// 0xE9 would open a three-byte UTF-8 sequence, but no continuation byte follows it here. Whatever
// is appended must not begin with bytes that complete the sequence, or the name would become
// valid.
const std::string NotUtf8 = "caf\xe9";

const std::vector<LocationCase>& Cases() {
  static const std::vector<LocationCase> cases = {
      {"ABoardFileThatIsALinkToAFileIsReadThroughIt",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         PutFiles(root / "bbs", {"MSGCFG.DAT"});
         // Beside the walked folder, not in it, so the link's target is not met in the walk and
         // listed as a second board.
         const fs::path elsewhere = root.parent_path() / "elsewhere";
         PutFiles(elsewhere, {"QUICKCFG.DAT"});
         fs::create_symlink(elsewhere / "QUICKCFG.DAT", root / "bbs" / "QUICKCFG.DAT");
       },
       {{"@/bbs", {"QUICKCFG.DAT", "MSGCFG.DAT"}}},
       {}},
      {"AFolderByABoardFileNameIsAProblemNotReplacedByTheFileBesideIt",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         PutFiles(root / "bbs", {"MSGCFG.DAT"});
         fs::create_directories(root / "bbs" / "QUICKCFG.DAT");
         // This differs from the folder's name only in case, so the collection needs a file system
         // that tells the two apart. It is a readable board file, yet the folder in capitals must
         // still be reported and no board given.
         PutFile(root / "bbs" / "quickcfg.dat", DemoFile("QUICKCFG.DAT"));
       },
       {},
       {"qbbsconf: @/bbs/QUICKCFG.DAT: a folder, not a regular file"},
       "@/bbs"},
      {"ADanglingLinkByABoardFileNameIsAProblem",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         PutFiles(root / "bbs", {"QUICKCFG.DAT"});
         // The target is never created. QUICKCFG.DAT alone would make a board, as other cases
         // show, but the broken link withholds it. The error gives the name as it is on disk, in
         // small letters.
         fs::create_symlink(root / "gone" / "MSGCFG.DAT", root / "bbs" / "msgcfg.dat");
       },
       {},
       {"qbbsconf: @/bbs/msgcfg.dat: cannot be read (No such file or directory)"},
       "@/bbs"},
      {"AFolderNamedLikeADriveInAZipOfInfoZip",
       "zip",
       [](const fs::path& root, const fs::path& zip) {
         // The files to pack lie outside the walked folder, else find would list them as an
         // unpacked board too.
         const fs::path made = root.parent_path() / "made";
         PutFiles(made / "C:", AllFour);
         // Run in the source folder so that member names begin with "C:/". In the location
         // "x.zip:C:" the first colon then parts archive from folder, while the last one belongs
         // to the folder's name.
         Pack(zip, {"-r", (root / "x.zip").string(), "C:"}, made);
       },
       {{"@/x.zip:C:", AllFour}},
       {}},
      {"AFolderNamedLikeADriveInATar",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         std::vector<Member> members;
         for (const std::string& name : AllFour) members.push_back({"D:/" + name, DemoFile(name)});
         PutFile(root / "x.tar", ArchiveOf(ArchiveFormat::Tar, members));
       },
       {{"@/x.tar:D:", AllFour}},
       {}},
      {"ADotComponentNamesTheFolderItIsIn",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         // Both members belong to folder "a", so one board with two files is expected, not one
         // board for "a/." and another for "a".
         PutFile(root / "x.zip",
                 StoredZip({{"a/./QUICKCFG.DAT", DemoFile("QUICKCFG.DAT")}, {"a/MSGCFG.DAT", DemoFile("MSGCFG.DAT")}}));
       },
       {{"@/x.zip:a", {"QUICKCFG.DAT", "MSGCFG.DAT"}}},
       {}},
      {"ADoubledSeparatorIsOne",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         // Three spellings of the same folder: "a//b", "a/b" and "./a/b/" must come together as
         // the single board "a/b".
         PutFile(root / "x.tar", ArchiveOf(ArchiveFormat::Tar, {{"a//b/QUICKCFG.DAT", DemoFile("QUICKCFG.DAT")},
                                                                {"a/b/MSGCFG.DAT", DemoFile("MSGCFG.DAT")},
                                                                {"./a/b//EVENTCFG.DAT", DemoFile("EVENTCFG.DAT")}}));
       },
       {{"@/x.tar:a/b", {"QUICKCFG.DAT", "MSGCFG.DAT", "EVENTCFG.DAT"}}},
       {}},
      {"ABoardFileByANameWithDotDotIsNamedAndNotRead",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         // The second name is not resolved to MSGCFG.DAT at the archive's root, nor added to QBBS.
         // It costs an error line, while the board in QBBS is still printed without it.
         PutFile(root / "x.zip", StoredZip({{"QBBS/QUICKCFG.DAT", DemoFile("QUICKCFG.DAT")},
                                            {"QBBS/../MSGCFG.DAT", DemoFile("MSGCFG.DAT")}}));
       },
       {{"@/x.zip:QBBS", {"QUICKCFG.DAT"}}},
       {"qbbsconf: @/x.zip:QBBS/../MSGCFG.DAT: a name with \"..\" in it, not read"}},
      {"AMemberFolderByABoardFileNameIsAProblemAsOnDisk",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         // No member stands for the folder a/QUICKCFG.DAT itself; it exists only through the
         // README in it. That is enough to make "a" a problem, and "b" is listed all the same.
         PutFile(root / "x.zip", StoredZip({{"a/QUICKCFG.DAT/README", {'x'}},
                                            {"a/quickcfg.dat", DemoFile("QUICKCFG.DAT")},
                                            {"b/QUICKCFG.DAT", DemoFile("QUICKCFG.DAT")}}));
       },
       {{"@/x.zip:b", {"QUICKCFG.DAT"}}},
       {"qbbsconf: @/x.zip:a/QUICKCFG.DAT: a folder, not a regular file"},
       "@/x.zip:a"},
      {"AFolderNameThatIsNotUtf8",
       nullptr,
       [](const fs::path& root, const fs::path&) { PutFiles(root / NotUtf8, AllFour); },
       {{"@/caf%E9", AllFour}},
       {}},
      {"AFolderNameThatIsNotUtf8WithAPercentSign",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         PutFiles(root / ("100%" + NotUtf8), {"QUICKCFG.DAT"});
         // Written unescaped, "100%41" could be taken for the encoded form of "100A"; hence
         // "100%2541" is expected. It comes before the other folder because '4' sorts before 'c'.
         PutFiles(root / "100%41", {"MSGCFG.DAT"});
       },
       {{"@/100%2541", {"MSGCFG.DAT"}}, {"@/100%25caf%E9", {"QUICKCFG.DAT"}}},
       {}},
      // The form is one to one: a name that is UTF-8 and holds "%E9" is not
      // written as the name that holds the byte 0xE9 is.
      {"TwoFoldersThatWouldShareALocation",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         // The two folders hold different sets of files, so a location that led to the wrong one
         // would give a different document and fail the test.
         PutFiles(root / "caf%E9", {"QUICKCFG.DAT"});
         PutFiles(root / NotUtf8, AllFour);
       },
       {{"@/caf%25E9", {"QUICKCFG.DAT"}}, {"@/caf%E9", AllFour}},
       {}},
      {"TwoFoldersOfAnArchiveThatWouldShareALocation",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         std::vector<std::pair<std::string, build::Bytes>> members = {
             {"caf%E9/QUICKCFG.DAT", DemoFile("QUICKCFG.DAT")}};
         for (const std::string& name : AllFour) members.emplace_back(NotUtf8 + "/" + name, DemoFile(name));
         PutFile(root / "x.zip", StoredZip(members));
       },
       {{"@/x.zip:caf%25E9", {"QUICKCFG.DAT"}}, {"@/x.zip:caf%E9", AllFour}},
       {}},
      {"TwoArchivesThatWouldShareALocation",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         // The same clash in the names of the archives themselves: one file against four again
         // tells which archive was opened.
         PutFile(root / "b%E9.zip", StoredZip({{"QBBS/QUICKCFG.DAT", DemoFile("QUICKCFG.DAT")}}));
         std::vector<std::pair<std::string, build::Bytes>> members;
         for (const std::string& name : AllFour) members.emplace_back("QBBS/" + name, DemoFile(name));
         PutFile(root / "b\xe9.zip", StoredZip(members));
       },
       {{"@/b%25E9.zip:QBBS", {"QUICKCFG.DAT"}}, {"@/b%E9.zip:QBBS", AllFour}},
       {}},
      {"AnArchiveNameThatIsNotUtf8",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         std::vector<Member> members;
         for (const std::string& name : AllFour) members.push_back({"QBBS/" + name, DemoFile(name)});
         PutFile(root / ("b" + NotUtf8 + ".zip"), ArchiveOf(ArchiveFormat::Zip, members));
       },
       {{"@/bcaf%E9.zip:QBBS", AllFour}},
       {}},
      {"AMemberNameThatIsNotUtf8InAZipOfInfoZip",
       "zip",
       [](const fs::path& root, const fs::path& zip) {
         const fs::path made = root.parent_path() / "made";
         PutFiles(made / NotUtf8, AllFour);
         Pack(zip, {"-r", (root / "x.zip").string(), NotUtf8}, made);
       },
       {{"@/x.zip:caf%E9", AllFour}},
       {}},
      {"AMemberNameThatIsNotUtf8InAGnuTar",
       "tar",
       [](const fs::path& root, const fs::path& tar) {
         const fs::path made = root.parent_path() / "made";
         PutFiles(made / NotUtf8 / "QBBS", {"QUICKCFG.DAT", "EVENTCFG.DAT"});
         // The format is given so that the way names are stored does not hang on the default tar
         // was built with.
         Pack(tar, {"--format=gnu", "-cf", (root / "x.tar").string(), NotUtf8}, made);
       },
       {{"@/x.tar:caf%E9/QBBS", {"QUICKCFG.DAT", "EVENTCFG.DAT"}}},
       {}},
      {"ANestedArchiveNameThatIsNotUtf8",
       nullptr,
       [](const fs::path& root, const fs::path&) {
         const ArchiveBytes inner = StoredZip({{"QUICKCFG.DAT", DemoFile("QUICKCFG.DAT")}});
         // The inner archive's name mixes both escapes: the byte 0xE9 becomes "%E9" and the '%'
         // after it "%25". Its board lies at the root, so the location ends in ":.".
         PutFile(root / "x.zip", StoredZip({{"in" + NotUtf8 + "%.zip", inner}}));
       },
       {{"@/x.zip:incaf%E9%25.zip:.", {"QUICKCFG.DAT"}}},
       {}},
  };
  return cases;
}

// Also used by a plain TEST_F below, which has no parameter, so nothing in the fixture itself may
// call GetParam().
class FindLocationTest : public QbbsconfFixture, public ::testing::WithParamInterface<LocationCase> {
 protected:
  // The document of a folder holding the demo board's files `names`.
  Json UnpackedDocument(const std::vector<std::string>& names) {
    // A new number for each call, as a test with several boards must not mix their files in one
    // folder.
    const fs::path folder = NewFolder("unpacked-" + std::to_string(++unpacked_));
    PutFiles(folder, names);
    const RunResult r = Qbbsconf({"export", folder.string()});
    EXPECT_EQ(r.status, 0) << r.errors;
    return Json::parse(r.output);
  }

 private:
  int unpacked_ = 0;
};

// Three documents must agree for each board: the one find printed, the one export gives for the
// printed location, and the one of a plain folder with the expected files.
TEST_P(FindLocationTest, ExportOfEachLocationGivesTheDocumentFindPrinted) {
  const LocationCase& c = GetParam();
  fs::path tool;
  if (c.tool) {
    tool = FindOnPath(c.tool);
    if (tool.empty()) GTEST_SKIP() << "no " << c.tool << " on the PATH";
  }
  // The walked folder is one level down, which leaves its parent free for files that cases need
  // but find must not see.
  const fs::path root = NewFolder("collection") / "walked";
  fs::create_directories(root);
  c.make(root, tool);
  // Stops when packing failed, rather than running find on a half-made collection.
  if (HasFatalFailure()) return;

  const RunResult found = Qbbsconf({"find", root.string()});
  std::vector<std::string> errors;
  for (const std::string& line : c.errors) errors.push_back(Rooted(line, root));
  EXPECT_EQ(Lines(found.errors), errors);
  // An error line means status 1 even when boards were printed as well, as in the case with "..".
  EXPECT_EQ(found.status, errors.empty() ? 0 : 1);
  const std::vector<std::string> lines = Lines(found.output);
  // Fatal, because the loop indexes the expected boards by line.
  ASSERT_EQ(lines.size(), c.boards.size()) << found.output;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Json line = Json::parse(lines[i]);
    const std::string location = line["location"];
    EXPECT_EQ(location, Rooted(c.boards[i].location, root));
    // The location goes back exactly as printed, so export has to undo the percent form to reach
    // the real name.
    const RunResult exported = Qbbsconf({"export", location});
    ASSERT_EQ(exported.status, 0) << location << ": " << exported.errors;
    EXPECT_EQ(Json::parse(exported.output), line["document"]) << location;
    // Without this, find and export could agree on the same wrong board and pass.
    EXPECT_EQ(line["document"], UnpackedDocument(c.boards[i].files)) << location;
  }
  // Such a location is absent from find's output, so the loop above never exports it.
  if (!c.refused.empty()) {
    const RunResult refused = Qbbsconf({"export", Rooted(c.refused, root)});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(Lines(refused.errors), errors) << "export says what find says";
  }
}

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Locations, FindLocationTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The path and member paths of a line are written in the same form as its
// location, each on its own: a path that is UTF-8 as it is, but for its '%'.
TEST_F(FindLocationTest, PathInsideAndFilesAreWrittenAsTheLocationIs) {
  const fs::path root = NewFolder("collection") / "walked";
  std::vector<Member> members;
  for (const std::string name : {"QUICKCFG.DAT", "MSGCFG.DAT"})
    members.push_back({NotUtf8 + "/" + name, DemoFile(name)});
  PutFile(root / "100%.zip", ArchiveOf(ArchiveFormat::Zip, members));
  const RunResult found = Qbbsconf({"find", root.string()});
  ASSERT_EQ(found.status, 0) << found.errors;
  const Json line = Json::parse(found.output);
  EXPECT_EQ(line["path"], (root / "100%25.zip").string());
  // Only the archive's path and this part are joined by ':' in the location; the folder's name is
  // encoded here just as it is there.
  EXPECT_EQ(line["inside"], std::vector<std::string>{"caf%E9"});
  EXPECT_EQ(line["location"], (root / "100%25.zip").string() + ":caf%E9");
  // The keys are the plain board file names; only the member paths take the percent form.
  EXPECT_EQ(line["files"],
            Json::parse(R"({"QUICKCFG.DAT": "caf%E9/QUICKCFG.DAT", "MSGCFG.DAT": "caf%E9/MSGCFG.DAT"})"));
  // The file on disk is "100%.zip", so this succeeds only if "%25" is read back as a single '%'.
  const RunResult exported = Qbbsconf({"export", line["location"]});
  ASSERT_EQ(exported.status, 0) << exported.errors;
  EXPECT_EQ(Json::parse(exported.output), line["document"]);
}

}  // namespace
}  // namespace qbbs::test

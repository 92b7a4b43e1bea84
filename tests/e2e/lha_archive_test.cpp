// qbbsconf on boards in LHA archives, read through liblhasa: those jlha
// makes at each header level with each of its methods, found by `find` and
// exported as their unpacked folder is, and those of methods no tool here
// writes, put together byte by byte.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "examples/generator/demo_board.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/external_tool.h"
#include "tests/support/output_lines.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class LhaArchiveTest : public QbbsconfFixture {
 protected:
  // The demo board and a note in `folder`/BBS, and the document that export
  // gives of that folder.
  std::string UnpackedBoard(const fs::path& folder) {
    std::filesystem::create_directories(folder / "BBS");
    PutDemoBoard(folder / "BBS");
    std::string note;
    for (int line = 0; line < 100; ++line) note += "Line " + std::to_string(line) + " of the sysop's notes.\r\n";
    Put(folder / "BBS" / "README.TXT", std::vector<std::uint8_t>(note.begin(), note.end()));
    RunResult r = Qbbsconf({"export", (folder / "BBS").string()});
    EXPECT_EQ(r.status, 0) << r.errors;
    return r.output;
  }
};

TEST_F(LhaArchiveTest, FindListsTheBoardOfEveryArchiveJlhaMakesAndEachExportsAsItsUnpackedFolder) {
  const fs::path jlha = FindOnPath("jlha");
  if (jlha.empty()) GTEST_SKIP() << "no jlha on the PATH";
  const fs::path unpacked = NewFolder("unpacked");
  const std::string folderDocument = UnpackedBoard(unpacked);
  const fs::path collection = NewFolder("collection");
  // The header level, then the method: -lh0- (stored), -lh5-, -lh6-, -lh7-.
  std::vector<std::string> archives;
  for (const char* level : {"0", "1", "2"}) {
    for (const char* method : {"z", "o5", "o6", "o7"}) {
      const std::string name = std::string("level") + level + "-" + (method[0] == 'z' ? "lh0" : "lh") +
                               (method[0] == 'z' ? "" : method + 1) + ".lzh";
      const ToolRun made =
          RunTool(jlha, {std::string("a") + level + method + "q", (collection / name).string(), "BBS"}, unpacked);
      ASSERT_EQ(made.status, 0) << name << ": " << made.errors;
      archives.push_back((collection / name).string());
    }
  }
  std::sort(archives.begin(), archives.end());

  RunResult r = Qbbsconf({"find", collection.string()});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  const std::vector<std::string> lines = Lines(r.output);
  ASSERT_EQ(lines.size(), archives.size()) << r.output.substr(0, 2000);
  const Json expected = Json::parse(folderDocument);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Json line = Json::parse(lines[i]);
    EXPECT_EQ(line["path"], archives[i]);
    EXPECT_EQ(line["location"], archives[i] + ":BBS");
    EXPECT_EQ(line["files"]["QUICKCFG.DAT"], "BBS/QUICKCFG.DAT") << archives[i];
    EXPECT_EQ(line["document"], expected) << archives[i];
    RunResult exported = Qbbsconf({"export", archives[i] + ":BBS"});
    EXPECT_EQ(exported.status, 0) << archives[i] << ": " << exported.errors;
    EXPECT_EQ(exported.output, folderDocument) << archives[i];
  }
}

// LArc's -lz4- and PMarc's -pm0- store the bytes as they are, as -lh0- does;
// a method no liblhasa decodes is named, and the board of that file is left
// out.
TEST_F(LhaArchiveTest, StoredMethodsOfEveryArchiverAreReadAndAnUnknownMethodIsNamed) {
  const fs::path unpacked = NewFolder("unpacked");
  const std::string folderDocument = UnpackedBoard(unpacked);
  std::vector<Member> members;
  for (const build::BoardFile& file : build::DemoBoardFiles()) members.push_back({"BBS/" + file.name, file.bytes});
  for (const char* method : {"-lh0-", "-lz4-", "-pm0-"}) {
    const fs::path archive = Board() / (std::string(method + 1, 3) + ".lzh");
    Put(archive, ArchiveOf(ArchiveFormat::Lha, members, {.lhaMethod = method}));
    RunResult r = Qbbsconf({"export", archive.string()});
    EXPECT_EQ(r.status, 0) << method << ": " << r.errors;
    EXPECT_EQ(r.output, folderDocument) << method;
  }
  const fs::path unknown = Board() / "lh9.lzh";
  Put(unknown, ArchiveOf(ArchiveFormat::Lha, members, {.lhaMethod = "-lh9-"}));
  RunResult r = Qbbsconf({"export", unknown.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_NE(r.errors.find("BBS/QUICKCFG.DAT: compressed with -lh9-, not read"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace qbbs::test

// A board file that is not its records exactly (one cut short, one with a
// part of a record or records past those read after the last): the
// document keeps the bytes past the last record, so the export is still
// exact and its status 0, but export and find say so, one line per file,
// and find's line carries the count as a member.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct SizeCase {
  const char* what;
  std::string file;
  std::size_t size;
  std::string said;  // after "FOLDER: FILE is SIZE bytes, "; empty when nothing is said
  std::size_t past;  // the bytes past the last record
};

const SizeCase SizeCases[] = {
    {"a system configuration cut short", "QUICKCFG.DAT", 1000,
     "short of its 2084-byte record: the document keeps them under bytesPastLastRecord, and has no "
     "systemConfiguration",
     1000},
    {"an empty system configuration", "QUICKCFG.DAT", 0,
     "short of its 2084-byte record: the document keeps them under bytesPastLastRecord, and has no "
     "systemConfiguration",
     0},
    {"a system configuration one byte long", "QUICKCFG.DAT", 2085,
     "1 past its 2084-byte record: the document keeps them under bytesPastLastRecord", 1},
    {"message areas ending within a record", "MSGCFG.DAT", 1000,
     "not a whole number of its 148-byte records: the document keeps the 112 bytes past the last whole record "
     "under bytesPastLastRecord",
     112},
    {"file areas ending within the first record", "FILECFG.DAT", 100,
     "not a whole number of its 234-byte records: the document keeps the 100 bytes past the last whole record "
     "under bytesPastLastRecord",
     100},
    {"events past the 30 read", "EVENTCFG.DAT", 31 * 19,
     "more than its 30 records of 19 bytes: the document keeps the 19 bytes past them under bytesPastLastRecord", 19},
    {"events of whole records", "EVENTCFG.DAT", 10 * 19, "", 0},
    {"no events at all", "EVENTCFG.DAT", 0, "", 0},
    {"the system configuration exactly", "QUICKCFG.DAT", 2084, "", 0},
};

class QbbsconfPastRecordsTest : public QbbsconfFixture {
 protected:
  // The demo board in `folder`, its file `name` `size` bytes long (cut, or
  // made longer with bytes of its own).
  void PutBoardWith(const fs::path& folder, const std::string& name, std::size_t size) {
    PutDemoBoard(folder);
    std::string bytes = ReadBytes(folder / name);
    if (bytes.size() > size) bytes.resize(size);
    for (std::size_t i = bytes.size(); i < size; ++i) bytes.push_back(static_cast<char>(0x40 + i % 32));
    WriteBytes(folder / name, bytes);
  }

  // The line said of the case's file in `where`.
  static std::string Said(const SizeCase& c, const std::string& where) {
    if (c.said.empty()) return "";
    return "qbbsconf: " + (where.empty() ? "" : where + ": ") + c.file + " is " + std::to_string(c.size) + " bytes, " +
           c.said + "\n";
  }
};

TEST_F(QbbsconfPastRecordsTest, ExportSaysSoAndTheDocumentStaysExact) {
  for (const SizeCase& c : SizeCases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = NewFolder(std::string("board ") + c.what);
    PutBoardWith(folder, c.file, c.size);
    const RunResult exported = Qbbsconf({"export", folder.string()});
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.errors, Said(c, folder.string()));
    // Without DIR the file is named alone.
    const RunResult looked = Qbbsconf({"export"}, {.workDir = folder});
    EXPECT_EQ(looked.status, 0);
    EXPECT_EQ(looked.errors, Said(c, ""));
    EXPECT_EQ(looked.output, exported.output);
    // The document gives the file back byte for byte.
    const fs::path target = NewFolder(std::string("target ") + c.what);
    const RunResult imported = Qbbsconf({"import", DocumentFile(exported.output).string(), target.string()});
    EXPECT_EQ(imported.status, 0) << imported.errors;
    EXPECT_EQ(ReadBytes(target / c.file), ReadBytes(folder / c.file));
  }
}

TEST_F(QbbsconfPastRecordsTest, FindSaysSoAndItsLineCarriesTheBytesPastTheRecords) {
  if (!FindAvailable()) GTEST_SKIP() << "this build's qbbsconf has no find (it is built without libarchive)";
  for (const SizeCase& c : SizeCases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = NewFolder(std::string("board ") + c.what);
    PutBoardWith(folder, c.file, c.size);
    const RunResult found = Qbbsconf({"find", folder.string()});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.errors, Said(c, folder.string()));
    const Json line = Json::parse(found.output);
    if (c.said.empty()) {
      EXPECT_FALSE(line.contains("bytesPastRecords")) << found.output;
    } else {
      EXPECT_EQ(line["bytesPastRecords"], Json({{c.file, c.past}})) << found.output;
    }
    EXPECT_EQ(line["document"], Json::parse(Qbbsconf({"export", folder.string()}).output));
  }
  // Each file of one board on a line of its own.
  const fs::path both = NewFolder("both");
  PutBoardWith(both, "QUICKCFG.DAT", 2085);
  WriteBytes(both / "MSGCFG.DAT", ReadBytes(both / "MSGCFG.DAT").substr(0, 1000));
  const RunResult found = Qbbsconf({"find", both.string()});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.errors, Said(SizeCases[2], both.string()) + Said(SizeCases[3], both.string()));
  EXPECT_EQ(Json::parse(found.output)["bytesPastRecords"], Json({{"QUICKCFG.DAT", 1}, {"MSGCFG.DAT", 112}}));
}

}  // namespace
}  // namespace qbbs::test

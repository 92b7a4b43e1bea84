// `qbbsconf export` and `find` on boards zipped with the methods of PKZIP
// 1.x (shrink and implode, by the tests' own encoders) and with 7-Zip's
// Deflate64: the document is that of the unpacked folder, byte for byte,
// and every member is what Info-ZIP's unzip extracts.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/external_tool.h"
#include "tests/support/output_lines.h"
#include "tests/support/own_zip_samples.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// How the archive is made: by one of the tests' encoders, by 7-Zip, or
// every other member shrunk and the rest deflated.
struct EraCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* name;
  const Packing* packing;  // null: 7-Zip's Deflate64
  // With this set, members at odd positions are deflated and those at even positions go through
  // `packing`, which therefore must not be null.
  bool mixed = false;
};
// The names follow the order of kOwnPackings; reordering that table would leave the tests running
// under the wrong names.
const EraCase kEraCases[] = {
    {"Shrink", &kOwnPackings[0]},
    {"Implode4KTwoTrees", &kOwnPackings[1]},
    {"Implode4KThreeTrees", &kOwnPackings[2]},
    {"Implode8KTwoTrees", &kOwnPackings[3]},
    {"Implode8KThreeTrees", &kOwnPackings[4]},
    {"Deflate64", nullptr},
    {"DeflateAndShrink", &kOwnPackings[0], true},
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EraCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const EraCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// beside the fixture's own.
class EraZipExport : public QbbsconfFixture, public ::testing::WithParamInterface<EraCase> {};

TEST_P(EraZipExport, TheDocumentIsThatOfTheUnpackedFolderAndEachMemberIsWhatUnzipExtracts) {
  const EraCase& c = GetParam();
  const fs::path unzip = FindOnPath("unzip");
  // unzip judges every case, whereas 7zz and zip are asked for only by the cases that pack with
  // them.
  if (unzip.empty()) GTEST_SKIP() << "no unzip on the PATH";
  const fs::path sevenZip = FindOnPath("7zz");
  if (!c.packing && sevenZip.empty()) GTEST_SKIP() << "no 7zz on the PATH";
  const fs::path zipTool = FindOnPath("zip");
  if (c.mixed && zipTool.empty()) GTEST_SKIP() << "no zip on the PATH";

  const fs::path unpacked = NewFolder("unpacked");
  const auto files = EraBoardFiles("BBS");
  fs::create_directories(unpacked / "BBS");
  // The names already start with "BBS/", so the files land in the folder made above.
  for (const auto& [name, bytes] : files) Put(unpacked / name, bytes);
  const fs::path collection = NewFolder("collection");
  const fs::path archive = collection / "ERA.ZIP";
  if (!c.packing) {
    // Run inside `unpacked` with a relative operand, so that the stored names begin with "BBS/"
    // like those of the other cases.
    const ToolRun run = RunTool(sevenZip, {"a", "-bd", "-tzip", "-mm=Deflate64", archive.string(), "BBS"}, unpacked);
    ASSERT_EQ(run.status, 0) << run.errors;
  } else {
    std::vector<ZipMember> members;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (c.mixed && i % 2 == 1) {
        // Deflated by Info-ZIP's zip, alone in an archive, whose member is
        // taken over whole.
        const fs::path one = NewFolder("one-" + std::to_string(i)) / "one.zip";
        // -X leaves out extra fields, so the member's data starts right after its name; the offset
        // computed below depends on that.
        const ToolRun run = RunTool(zipTool, {"-q", "-X", "-9", one.string(), files[i].first}, unpacked);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::string held = ReadBytes(one);
        const Bytes bytes(held.begin(), held.end());
        // zip stores a file that deflating would not make smaller; such a member would carry
        // method 0 and be wrongly labelled 8 below.
        ASSERT_EQ(bytes[8], 8) << files[i].first << " is deflated";
        // A local file header is 30 bytes plus the name: for "BBS/MSGCFG.DAT", 14 characters, the
        // data starts at 44.
        const std::size_t start = 30 + files[i].first.size();
        // The compressed size, low byte first: 34 12 00 00 (hex) is 0x1234, or 4660 bytes. The top
        // byte is widened before the shift, because as an int a value of 0x80 or more would turn
        // negative and fill the upper half of the result.
        const std::size_t size = bytes[18] | bytes[19] << 8 | bytes[20] << 16 | std::size_t{bytes[21]} << 24;
        members.push_back({files[i].first, files[i].second, 8, 0,
                           Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(start + size))});
      } else {
        members.push_back(Packed(*c.packing, files[i].first, files[i].second));
      }
    }
    Put(archive, WriteZip(members));
  }
  // unzip checks the CRC of each member first, so an encoder's mistake shows up here and is not
  // taken for one of qbbsconf.
  const ToolRun tested = RunTool(unzip, {"-t", "-q", archive.string()}, collection);
  ASSERT_EQ(tested.status, 0) << "unzip -t finds the archive unsound:\n" << tested.errors;
  for (const auto& [name, bytes] : files) {
    // -p sends the bare contents to standard output, with no messages mixed in.
    const ToolRun extracted = RunTool(unzip, {"-p", archive.string(), name}, collection);
    EXPECT_EQ(extracted.status, 0) << name;
    // Compared inside EXPECT_TRUE so that a mismatch does not print whole binary files.
    EXPECT_TRUE(extracted.output == bytes) << name;
  }

  // The plain folder's document is the reference for all the comparisons that follow.
  const RunResult folder = Qbbsconf({"export", (unpacked / "BBS").string()});
  ASSERT_EQ(folder.status, 0) << folder.errors;
  // The archive alone and the archive with its inner folder named must lead to the same board.
  for (const std::string& operand : {archive.string(), archive.string() + ":BBS"}) {
    const RunResult r = Qbbsconf({"export", operand});
    EXPECT_EQ(r.status, 0) << operand;
    EXPECT_EQ(r.errors, "") << operand;
    EXPECT_EQ(r.output, folder.output) << operand;
  }
  const RunResult found = Qbbsconf({"find", collection.string()});
  EXPECT_EQ(found.status, 0) << found.errors;
  const std::vector<std::string> lines = Lines(found.output);
  // The collection folder holds nothing but the archive, hence one board and one line.
  ASSERT_EQ(lines.size(), 1u) << found.output;
  // Compared as parsed JSON, since in find's output the document is nested in a one-line object
  // and its layout may differ.
  EXPECT_EQ(nlohmann::json::parse(lines[0])["document"], nlohmann::json::parse(folder.output));
}

INSTANTIATE_TEST_SUITE_P(Methods, EraZipExport, ::testing::ValuesIn(kEraCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A board file reduced, which nothing here reads: named, its board left out.
class EraZipMessage : public QbbsconfFixture {};

TEST_F(EraZipMessage, AReducedBoardFileIsNamedAndItsBoardLeftOut) {
  std::vector<ZipMember> members;
  for (const auto& [name, bytes] : EraBoardFiles("BBS")) {
    members.push_back(Packed(kOwnPackings[0], name, bytes));
    // Replaces the member just pushed. The three data bytes are arbitrary: the method number alone
    // must make the program give up on the member.
    if (name == "BBS/MSGCFG.DAT") members.back() = {name, bytes, 3, 0, {0x12, 0x34, 0x56}};
  }
  const fs::path archive = NewFolder("reduced") / "OLD.ZIP";
  Put(archive, WriteZip(members));
  const RunResult r = Qbbsconf({"export", archive.string()});
  EXPECT_EQ(r.status, 1);
  // The archive's one board is left out, so no document remains to be printed.
  EXPECT_EQ(r.output, "");
  EXPECT_NE(
      r.errors.find("qbbsconf: " + archive.string() + ":BBS/MSGCFG.DAT: compressed with reduce (method 3), not read\n"),
      std::string::npos)
      << r.errors;
}

}  // namespace
}  // namespace qbbs::test

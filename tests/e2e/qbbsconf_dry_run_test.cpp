// An import writes only the files whose bytes change, and --dry-run says,
// file by file, what an import would change and writes nothing.
#include <filesystem>
#include <map>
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

// Runs qbbsconf's export and import on the demo board and checks which files an import touches and
// what a dry run prints. SetUp exports the board once into demo_, and the tests derive their
// documents from that text through Edited. They then import a document with --force over a folder
// that already holds board files. What the folder held before is recorded first, because the
// checks compare it with what is there afterwards.
class ImportChangesTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    PutDemoBoard(Board());
    demo_ = Qbbsconf({"export", Board().string()}).output;
    ASSERT_FALSE(demo_.empty());
  }

  // The demo document with `from` replaced by `to`, each once.
  std::string Edited(const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string text = demo_;
    for (const auto& [from, to] : edits) {
      // Each search starts at the top of the text as edited so far, so only the first match is
      // replaced and a later edit can match what an earlier one put in.
      const std::size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      // A missing `from` has already failed the test; the check keeps replace from throwing
      // std::out_of_range at npos.
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
  }

  // A folder holding the demo board, written by an import.
  fs::path DemoFolder(const std::string& name) {
    const fs::path folder = NewFolder(name);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // method returns a path.
    EXPECT_EQ(Qbbsconf({"import", DocumentFile(demo_, name + ".json").string(), folder.string()}).status, 0);
    return folder;
  }

  std::string demo_;
};

#ifndef _WIN32
// Which file a name holds and when it last changed.
struct Held {
  // Differs once another file has been renamed over the name, even if the bytes are equal.
  ino_t inode;
  // Catches a write made in place, which leaves the inode as it was.
  long long modifiedNs;
  bool operator==(const Held&) const = default;
};
Held HeldBy(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
  return {info.st_ino, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

TEST_F(ImportChangesTest, OnlyTheFilesThatChangeAreWritten) {
  const fs::path folder = DemoFolder("one field");
  std::map<std::string, Held> before;
  for (const char* file : {"QUICKCFG.DAT", "MSGCFG.DAT", "FILECFG.DAT", "EVENTCFG.DAT"}) {
    before[file] = HeldBy(folder / file);
  }
  // The quotes are part of the search, so it matches a whole JSON string and not a piece of a
  // longer one.
  const std::string edited = Edited({{"\"Local: For sale and wanted\"", "\"Local: Swap shop\""}});
  const RunResult r = Qbbsconf({"import", DocumentFile(edited, "edited.json").string(), folder.string(), "--force"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  for (const auto& [file, held] : before) {
    if (file == "MSGCFG.DAT") {
      EXPECT_NE(HeldBy(folder / file).inode, held.inode) << "the changed file was not replaced";
    } else {
      // Both inode and time must match, so neither a replacement nor a rewrite with the same bytes
      // passes.
      EXPECT_EQ(HeldBy(folder / file), held) << file << " was written though it did not change";
    }
  }
  // The export must give back the edited document byte for byte.
  EXPECT_EQ(Qbbsconf({"export", folder.string()}).output, edited);
  // The same document again changes nothing at all.
  const Held msg = HeldBy(folder / "MSGCFG.DAT");
  EXPECT_EQ(Qbbsconf({"import", DocumentFile(edited, "again.json").string(), folder.string(), "--force"}).status, 0);
  EXPECT_EQ(HeldBy(folder / "MSGCFG.DAT"), msg);
  // The exact list also shows that no temporary, journal or second name is left behind.
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"EVENTCFG.DAT", "FILECFG.DAT", "MSGCFG.DAT", "QUICKCFG.DAT"}));
}
#endif

TEST_F(ImportChangesTest, ADryRunSaysWhatWouldChangeAndWritesNothing) {
  struct DryCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;
    // In the order printed, without line ends; a file with no changes still has its line.
    std::vector<std::string> lines;
  };
  const std::vector<DryCase> cases = {
      {"nothing",
       {},
       {"QUICKCFG.DAT: unchanged", "MSGCFG.DAT: unchanged", "FILECFG.DAT: unchanged", "EVENTCFG.DAT: unchanged"}},
      {"a message area's name and the sysop's",
       {{"\"Local: For sale and wanted\"", "\"Local: Swap shop\""}, {"\"Ada Sysop\"", "\"Bob Sysop\""}},
       {"QUICKCFG.DAT: system configuration: sysopName", "MSGCFG.DAT: message area 5: areaName",
        "MSGCFG.DAT: 13 message areas in use before, 13 after", "FILECFG.DAT: unchanged", "EVENTCFG.DAT: unchanged"}},
  };
  for (const DryCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's name goes into the folder's, so each case starts from its own freshly imported
    // board.
    const fs::path folder = DemoFolder(std::string("dry ") + c.what);
    const FolderState before = TakeFolderState(folder);
    const fs::path document = DocumentFile(Edited(c.edits), std::string(c.what) + ".json");
    const RunResult r = Qbbsconf({"import", document.string(), folder.string(), "--force", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    // The whole output is compared, so an extra line fails as a missing one does.
    EXPECT_EQ(r.output, expected);
    EXPECT_EQ(TakeFolderState(folder), before) << "a dry run changed the folder";
  }
}

// A record added and one removed, and a file the folder lacks.
TEST_F(ImportChangesTest, ADryRunNamesRecordsAddedAndRemovedAndNewFiles) {
  const fs::path folder = NewFolder("partial");
  // Only one of the four files is put there, so the other three have nothing to be compared with
  // and are reported as new.
  fs::copy_file(Board() / "MSGCFG.DAT", folder / "MSGCFG.DAT");
  // Message area 1 made area 4: one removed, one added.
  const std::string edited =
      Edited({{"\"number\": 1,\n      \"areaName\": \"Netmail\"", "\"number\": 4,\n      \"areaName\": \"Netmail\""}});
  const RunResult r =
      Qbbsconf({"import", DocumentFile(edited, "moved.json").string(), folder.string(), "--force", "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.errors;
  // One area goes and one comes, so the count stays level: 13 - 1 + 1 = 13.
  EXPECT_EQ(r.output,
            "QUICKCFG.DAT: a new file\n"
            "MSGCFG.DAT: message area 1: removed\n"
            "MSGCFG.DAT: message area 4: added\n"
            "MSGCFG.DAT: 13 message areas in use before, 13 after\n"
            "FILECFG.DAT: a new file\n"
            "EVENTCFG.DAT: a new file\n");
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"MSGCFG.DAT"});
}

}  // namespace
}  // namespace qbbs::test

// An import held up inside its folder's lock, while others act on the
// folder: readers wait and read one whole board, never the import's own
// files; a folder renamed away and replaced by a link to another board's
// is not the one the import writes into; a board file swapped for a link
// to a set-user-ID program is refused, never given that program's access.
#include <chrono>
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

#ifndef _WIN32
class HeldImportTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    strace_ = FindTool("strace");
    if (strace_.empty()) GTEST_SKIP() << "strace is not installed: it holds the import at a system call";
    PutDemoBoard(Board());
    new_ = Qbbsconf({"export", Board().string()}).output;
    ASSERT_FALSE(new_.empty());
    newFile_ = DocumentFile(new_, "new.json");
  }

  // An import of the demo board into `folder`, held for `ms` milliseconds
  // as it enters the `when`th call of `call`.
  RunResult HeldImport(const fs::path& folder, const std::string& call, int when, int ms) {
    return RunProgram(
        "qbbsconf",
        {.workDir = Work(),
         .withTerminal = false,
         .wrapper = {strace_, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                     "inject=" + call + ":delay_enter=" + std::to_string(ms * 1000) + ":when=" + std::to_string(when)},
         .arguments = {"import", newFile_.string(), folder.string(), "--force"}});
  }

  // A folder holding three of the demo board's files, other bytes in each.
  fs::path OldBoard(const std::string& name) {
    const fs::path folder = NewFolder(name);
    for (const char* file : {"QUICKCFG.DAT", "MSGCFG.DAT", "FILECFG.DAT"}) {
      fs::copy_file(Board() / file, folder / file);
      std::string bytes = ReadBytes(folder / file);
      bytes[bytes.size() / 2] ^= 1;
      WriteBytes(folder / file, bytes);
    }
    return folder;
  }

  std::string strace_, new_;
  fs::path newFile_;
};

// Readers that come while an import that adds a file is held between two
// of its renames wait for it, then read the new board whole; find names
// none of the import's own files.
TEST_F(HeldImportTest, ReadersDuringAnImportReadOneWholeBoard) {
  const fs::path folder = OldBoard("held between renames");
  const std::string old = Qbbsconf({"export", folder.string()}).output;
  ASSERT_FALSE(old.empty());
  // Its third rename: the journal and one target renamed.
  std::thread import([&] { EXPECT_EQ(HeldImport(folder, "rename,renameat", 3, 1500).status, 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const RunResult exported = Qbbsconf({"export", folder.string()});
  const RunResult found = Qbbsconf({"find", folder.string()});
  import.join();
  EXPECT_EQ(exported.status, 0) << exported.errors;
  EXPECT_TRUE(exported.output == new_) << "not the new board: the old one was "
                                       << (exported.output == old ? "" : "not ") << "given either";
  EXPECT_EQ(found.status, 0) << found.errors;
  EXPECT_EQ(found.errors, "");
  EXPECT_NE(found.output.find("\"EVENTCFG.DAT\""), std::string::npos) << "not the new board";
}

// The folder renamed away while the import holds its lock, and a link to
// another board's folder put in its place: the import writes into the
// folder it opened, and the other board is untouched.
TEST_F(HeldImportTest, AFolderReplacedByALinkMeanwhileIsNotWrittenThrough) {
  const fs::path folder = OldBoard("swapped");
  const fs::path other = OldBoard("another board");
  const FolderState otherBefore = TakeFolderState(other);
  // Held as it lists the folder to check its targets, with the lock held.
  std::thread import([&] { EXPECT_EQ(HeldImport(folder, "getdents64", 1, 1000).status, 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const fs::path away = folder.string() + " away";
  fs::rename(folder, away);
  fs::create_directory_symlink(other, folder);
  import.join();
  EXPECT_EQ(TakeFolderState(other), otherBefore) << "the other board was written into";
  EXPECT_EQ(Qbbsconf({"export", away.string()}).output, new_) << "the folder opened did not get the new board";
}

// QUICKCFG.DAT swapped, again and again while the import checks it, for a
// link to a set-user-ID program: whatever the import writes, no file in
// the folder is set-user-ID, and the program is untouched.
TEST_F(HeldImportTest, ABoardFileSwappedForALinkGetsNoProgramsAccess) {
  const fs::path folder = OldBoard("swapped file");
  const fs::path program = NewFolder("programs") / "setuid-program";
  WriteBytes(program, "#!/bin/sh\n");
  ASSERT_EQ(chmod(program.c_str(), 04755), 0);
  const std::string programBytes = ReadBytes(program);
  bool done = false;
  std::thread swapper([&] {
    const fs::path link = folder / "swap.link", kept = folder / "kept.dat";
    while (!done) {
      std::error_code ignored;
      fs::create_symlink(program, link, ignored);
      fs::rename(folder / "QUICKCFG.DAT", kept, ignored);
      fs::rename(link, folder / "QUICKCFG.DAT", ignored);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      fs::rename(folder / "QUICKCFG.DAT", link, ignored);
      fs::rename(kept, folder / "QUICKCFG.DAT", ignored);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  int written = 0, refused = 0;
  for (int run = 0; run < 20; ++run) {
    // Every look at a file slowed, so that the swaps fall between them.
    const RunResult r =
        RunProgram("qbbsconf", {.workDir = Work(),
                                .withTerminal = false,
                                .wrapper = {strace_, "-E", NoLeakCheck(), "-f", "-qq", "-o", "/dev/null", "-e",
                                            "trace=newfstatat,fstat,statx,lstat,stat", "-e",
                                            "inject=newfstatat,fstat,statx,lstat,stat:delay_enter=3000"},
                                .arguments = {"import", newFile_.string(), folder.string(), "--force"}});
    (r.status == 0 ? written : refused) += 1;
  }
  done = true;
  swapper.join();
  RecordProperty("written", written);
  RecordProperty("refused", refused);
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat info {};
    ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode) && (info.st_mode & S_ISUID)) << entry.path() << " is set-user-ID";
  }
  EXPECT_EQ(ReadBytes(program), programBytes) << "the program was written";
}
#endif

}  // namespace
}  // namespace qbbs::test

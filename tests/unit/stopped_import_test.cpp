// The board a reader takes from a folder where an import stopped: for each
// way of the journal and each state a file can be left in, which entry
// holds the bytes of the board the folder holds, and that what an import
// never writes (a link, a pipe, a file with other names) is refused.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "qbbsconf/store/stopped_import.h"

namespace qbbs {
namespace {

namespace fs = std::filesystem;

class StoppedImportViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("qbbs-view-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Put(const std::string& name, const std::string& bytes = "x") {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  FolderView View() {
    int error = 0;
    const platform::Folder folder = platform::OpenFolder(folder_.string(), error);
    EXPECT_TRUE(folder.IsOpen()) << error;
    std::vector<std::string> listing;
    for (const auto& entry : fs::directory_iterator(folder_)) listing.push_back(entry.path().filename().string());
    return ViewOfFolder(folder, listing);
  }

  fs::path folder_;
};

// "NAME<-HELD" for each file of the view, in name order.
std::vector<std::string> Held(const FolderView& view) {
  std::vector<std::string> held;
  for (const BoardEntry& entry : view.entries) held.push_back(entry.name + "<-" + entry.heldBy);
  std::sort(held.begin(), held.end());
  return held;
}

struct ViewCase {
  const char* what;
  const char* journal;               // its text; none where empty
  std::vector<std::string> entries;  // the folder's entries besides the journal
  StoppedImport stopped;
  std::vector<std::string> held;
};

TEST_F(StoppedImportViewTest, EachFileIsReadFromTheEntryTheJournalSays) {
  const std::string forward = "qbbsconf journal\nforward\nQUICKCFG.DAT old\nMSGCFG.DAT new\n";
  const std::string back = "qbbsconf journal\nback\nQUICKCFG.DAT old\nMSGCFG.DAT new\n";
  const std::vector<ViewCase> cases = {
      {"no import", "", {"QUICKCFG.DAT", "NOTES.TXT"}, StoppedImport::None, {"QUICKCFG.DAT<-QUICKCFG.DAT"}},
      {"before the journal",
       "",
       {"QUICKCFG.DAT", "QUICKCFG.DAT.qbbsconf-new", "QUICKCFG.DAT.qbbsconf-old"},
       StoppedImport::BeforeChanges,
       {"QUICKCFG.DAT<-QUICKCFG.DAT"}},
      {"forward, nothing renamed yet",
       forward.c_str(),
       {"QUICKCFG.DAT", "QUICKCFG.DAT.qbbsconf-new", "QUICKCFG.DAT.qbbsconf-old", "MSGCFG.DAT.qbbsconf-new"},
       StoppedImport::Forward,
       {"MSGCFG.DAT<-MSGCFG.DAT.qbbsconf-new", "QUICKCFG.DAT<-QUICKCFG.DAT.qbbsconf-new"}},
      {"forward, one renamed",
       forward.c_str(),
       {"QUICKCFG.DAT", "QUICKCFG.DAT.qbbsconf-old", "MSGCFG.DAT.qbbsconf-new", "FILECFG.DAT"},
       StoppedImport::Forward,
       {"FILECFG.DAT<-FILECFG.DAT", "MSGCFG.DAT<-MSGCFG.DAT.qbbsconf-new", "QUICKCFG.DAT<-QUICKCFG.DAT"}},
      {"forward, in an empty folder",
       "qbbsconf journal\nforward\nQUICKCFG.DAT new\n",
       {"QUICKCFG.DAT.qbbsconf-new"},
       StoppedImport::Forward,
       {"QUICKCFG.DAT<-QUICKCFG.DAT.qbbsconf-new"}},
      {"back, both renamed",
       back.c_str(),
       {"QUICKCFG.DAT", "QUICKCFG.DAT.qbbsconf-old", "MSGCFG.DAT"},
       StoppedImport::Back,
       {"QUICKCFG.DAT<-QUICKCFG.DAT.qbbsconf-old"}},
      {"back, none renamed",
       back.c_str(),
       {"QUICKCFG.DAT", "QUICKCFG.DAT.qbbsconf-new", "QUICKCFG.DAT.qbbsconf-old", "MSGCFG.DAT.qbbsconf-new"},
       StoppedImport::Back,
       {"QUICKCFG.DAT<-QUICKCFG.DAT"}},
      {"back, the old file put back",
       back.c_str(),
       {"QUICKCFG.DAT"},
       StoppedImport::Back,
       {"QUICKCFG.DAT<-QUICKCFG.DAT"}},
      {"back, nothing left", "qbbsconf journal\nback\nQUICKCFG.DAT new\n", {"QUICKCFG.DAT"}, StoppedImport::Back, {}},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (const std::string& entry : c.entries) Put(entry);
    if (*c.journal) Put(".qbbsconf-journal", c.journal);
    const FolderView view = View();
    EXPECT_EQ(view.problems, std::vector<std::string>{});
    EXPECT_EQ(view.stopped, c.stopped);
    EXPECT_EQ(Held(view), c.held);
  }
}

#ifndef _WIN32
TEST_F(StoppedImportViewTest, WhatNoImportWritesIsRefused) {
  struct Refused {
    const char* what;
    void (*make)(const fs::path& folder);
    std::string problem;  // after "FOLDER/"
  };
  const std::vector<Refused> cases = {
      {"a temporary that is a link",
       [](const fs::path& folder) { fs::create_symlink("/etc/hostname", folder / "QUICKCFG.DAT.qbbsconf-new"); },
       "QUICKCFG.DAT.qbbsconf-new: a symbolic link, not a file an import wrote; the folder is left as it is"},
      {"a temporary with another name",
       [](const fs::path& folder) {
         std::ofstream(folder / "elsewhere") << "x";
         fs::create_hard_link(folder / "elsewhere", folder / "QUICKCFG.DAT.qbbsconf-new");
       },
       "QUICKCFG.DAT.qbbsconf-new: a file with other names, not a file an import wrote; the folder is left as it "
       "is"},
      {"a second name that is a pipe",
       [](const fs::path& folder) {
         std::ofstream(folder / "QUICKCFG.DAT") << "x";
         mkfifo((folder / "QUICKCFG.DAT.qbbsconf-old").c_str(), 0600);
       },
       "QUICKCFG.DAT.qbbsconf-old: a named pipe, not a file an import wrote; the folder is left as it is"},
      {"a journal that is a pipe",
       [](const fs::path& folder) {
         fs::remove(folder / ".qbbsconf-journal");
         mkfifo((folder / ".qbbsconf-journal").c_str(), 0600);
       },
       ".qbbsconf-journal: a named pipe, not a regular file; the folder is left as it is"},
      {"a journal larger than any qbbsconf writes",
       [](const fs::path& folder) {
         std::ofstream(folder / ".qbbsconf-journal")
             << "qbbsconf journal\nforward\n" + std::string(5000, ' ') + "QUICKCFG.DAT old\n";
       },
       ".qbbsconf-journal: not a journal of qbbsconf's; the folder is left as it is"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Put(".qbbsconf-journal", "qbbsconf journal\nforward\nQUICKCFG.DAT old\n");
    c.make(folder_);
    const FolderView view = View();
    EXPECT_EQ(view.problems, std::vector<std::string>{(folder_ / c.problem).string()});
  }
}
#endif

}  // namespace
}  // namespace qbbs

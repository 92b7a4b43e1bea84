// Which entries of a folder make a board, where a member of an archive lands
// when it is unpacked, and the form in which find writes a name that is not
// UTF-8: the rules that find and export share.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qbbsconf/store/board_files.h"
#include "qbbsconf/store/location_text.h"

namespace qbbs {

// Found by GoogleTest beside MemberPlace.
void PrintTo(const MemberPlace& place, std::ostream* out) {
  *out << '"' << place.folder << "\" \"" << place.name << '"';
}

namespace {

using Names = std::array<std::string, BoardFileKinds.size()>;

struct ChoiceCase {
  const char* what;
  std::vector<FolderEntry> entries;
  Names names;                        // QUICKCFG.DAT, MSGCFG.DAT, FILECFG.DAT, EVENTCFG.DAT
  std::vector<std::string> notFiles;  // the entries taken that are no file
  std::size_t matching;
};

TEST(BoardFileChoice, TheNameInCapitalsWhateverItIsElseTheFirstInByteOrder) {
  constexpr EntryKind R = EntryKind::Regular;
  const std::vector<ChoiceCase> cases = {
      {"no board file", {{"README", R}, {"QUICKCFG.BAK", R}}, {}, {}, 0},
      {"the capitals before an earlier name in small letters",
       {{"quickcfg.dat", R}, {"QUICKCFG.DAT", R}},
       {"QUICKCFG.DAT"},
       {},
       2},
      {"the first in byte order without the capitals, whatever order they are listed in",
       {{"quickcfg.dat", R}, {"QuickCfg.Dat", R}, {"qUICKCFG.DAT", R}},
       {"QuickCfg.Dat"},
       {},
       3},
      {"a symbolic link to a regular file is read as the file",
       {{"QUICKCFG.DAT", EntryKind::LinkToRegular}, {"msgcfg.dat", R}},
       {"QUICKCFG.DAT", "msgcfg.dat"},
       {},
       2},
      {"a folder in capitals is not replaced by the file beside it",
       {{"QUICKCFG.DAT", EntryKind::Folder}, {"quickcfg.dat", R}, {"EVENTCFG.DAT", R}},
       {"", "", "", "EVENTCFG.DAT"},
       {"QUICKCFG.DAT"},
       3},
      {"a folder first in byte order is not replaced by a later file",
       {{"quickcfg.dat", R}, {"QuickCfg.Dat", EntryKind::Folder}},
       {},
       {"QuickCfg.Dat"},
       2},
      {"a later folder is passed over for the first file",
       {{"quickcfg.dat", EntryKind::Folder}, {"QuickCfg.Dat", R}},
       {"QuickCfg.Dat"},
       {},
       2},
      {"a socket, or a link to nothing, in each file's order",
       {{"FILECFG.DAT", EntryKind::Other}, {"msgcfg.dat", EntryKind::Other}, {"Quickcfg.dat", R}},
       {"Quickcfg.dat"},
       {"msgcfg.dat", "FILECFG.DAT"},
       3},
      {"all four",
       {{"EVENTCFG.DAT", R}, {"FILECFG.DAT", R}, {"MSGCFG.DAT", R}, {"QUICKCFG.DAT", R}},
       {"QUICKCFG.DAT", "MSGCFG.DAT", "FILECFG.DAT", "EVENTCFG.DAT"},
       {},
       4},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const BoardFileChoice choice = ChooseBoardFiles(c.entries);
    EXPECT_EQ(choice.names, c.names);
    std::vector<std::string> notFiles;
    for (const FolderEntry& entry : choice.notFiles) notFiles.push_back(entry.name);
    EXPECT_EQ(notFiles, c.notFiles);
    EXPECT_EQ(choice.matching, c.matching);
  }
}

TEST(BoardFileChoice, AnEntryThatIsNoFileIsNamedByWhatItIs) {
  EXPECT_EQ(NotAFileText(EntryKind::Folder), "a folder, not a regular file");
  EXPECT_EQ(NotAFileText(EntryKind::Other), "not a regular file");
}

struct PlaceCase {
  const char* member;
  std::optional<MemberPlace> place;
};

TEST(MemberPlace, AsUnpackingPlacesIt) {
  const std::vector<PlaceCase> cases = {
      {"QUICKCFG.DAT", MemberPlace{"", "QUICKCFG.DAT"}},
      {"./QUICKCFG.DAT", MemberPlace{"", "QUICKCFG.DAT"}},
      {"a/./QUICKCFG.DAT", MemberPlace{"a", "QUICKCFG.DAT"}},
      {"./a/././b/X", MemberPlace{"a/b", "X"}},
      {"a//b/X", MemberPlace{"a/b", "X"}},
      {"a/b//", MemberPlace{"a", "b"}},
      {"C:/QUICKCFG.DAT", MemberPlace{"C:", "QUICKCFG.DAT"}},
      {"a/..b/X", MemberPlace{"a/..b", "X"}},
      {"a/.../X", MemberPlace{"a/...", "X"}},
      // A leading '/' stays on a folder below the root, as before.
      {"/abs/QUICKCFG.DAT", MemberPlace{"/abs", "QUICKCFG.DAT"}},
      {"//abs//x/QUICKCFG.DAT", MemberPlace{"/abs/x", "QUICKCFG.DAT"}},
      {"/QUICKCFG.DAT", MemberPlace{"", "QUICKCFG.DAT"}},
      {"/./QUICKCFG.DAT", MemberPlace{"", "QUICKCFG.DAT"}},
      // GNU tar and bsdtar refuse these.
      {"../QUICKCFG.DAT", std::nullopt},
      {"a/../QUICKCFG.DAT", std::nullopt},
      {"a/b/..", std::nullopt},
      {"/../QUICKCFG.DAT", std::nullopt},
      {"", std::nullopt},
      {"./", std::nullopt},
      {"//", std::nullopt},
  };
  for (const PlaceCase& c : cases) EXPECT_EQ(PlaceOfMember(c.member), c.place) << c.member;
}

TEST(MemberPlace, AFolderOfALocationIsNormalByTheSameRule) {
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
      {"", ""},
      {".", ""},
      {"/", ""},
      {"./Boards/QBBS/", "Boards/QBBS"},
      {"a//b/./", "a/b"},
      {"/abs/", "/abs"},
      {"C:", "C:"},
      {"a/..", std::nullopt},
      {"..", std::nullopt},
  };
  for (const auto& [folder, normal] : cases) EXPECT_EQ(UnpackedFolder(folder), normal) << folder;
}

// One to one: no two names are written alike, so that a location names one
// board.
TEST(LocationText, UTF8StaysAsItIsButItsPercentAndOtherBytesAreWrittenInHexAndTakenBack) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"/srv/boards/QBBS", "/srv/boards/QBBS"},
      {"100% caf\xc3\xa9", "100%25 caf\xc3\xa9"},  // valid UTF-8 but for its '%'
      {"caf%E9", "caf%25E9"},                      // not the text of "caf\xe9"
      {"caf\xe9", "caf%E9"},
      {"100% caf\xe9", "100%25 caf%E9"},
      {"\xff\xc3\xa9", "%FF\xc3\xa9"},       // the valid sequence after it stays
      {"\xc0\xaf", "%C0%AF"},                // an overlong '/'
      {"\xe2\x82", "%E2%82"},                // cut short
      {"\xed\xa0\x80", "%ED%A0%80"},         // a surrogate
      {"\xf4\x90\x80\x80", "%F4%90%80%80"},  // past U+10FFFF
      {std::string("a\0b\x80", 4), std::string("a\0b%80", 6)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocationText(c.bytes), c.text) << c.text;
    if (c.text != c.bytes) {
      EXPECT_EQ(LocationBytes(c.text), c.bytes) << c.text;
    }
  }
}

TEST(LocationText, OnlyAPercentWithTwoHexadecimalDigitsIsTakenBack) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"plain", std::nullopt}, {"100%", std::nullopt}, {"%4", std::nullopt}, {"%zz1", std::nullopt},
      {"%41%6a", "Aj"},        {"%%41", "%A"},         {"a%2541", "a%41"},   {"%E9%", "\xe9%"},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(LocationBytes(text), bytes) << text;
}

}  // namespace
}  // namespace qbbs

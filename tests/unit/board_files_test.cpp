// The list of the board's files: each file's name, its record size and
// count and whether it holds one record, as the README describes each
// report program's input, and the order every per-file table follows.
#include "board/board_files.h"

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "board/code_tables.h"

namespace qbbs {
namespace {

struct ListedFile {
  std::string name;
  std::size_t recordSize;
  std::size_t records;
  bool single;
  std::size_t position;

  bool operator==(const ListedFile&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListedFile& f) {
  return out << f.name << " " << f.recordSize << " x " << f.records << (f.single ? " single" : " list") << " at "
             << f.position;
}

TEST(BoardFiles, ListEachFileWithItsRecordsInOrder) {
  std::vector<ListedFile> visited;
  VisitBoardFiles([&](const auto& file) {
    visited.push_back({std::string(file.name), file.recordSize, file.records, file.single, file.position});
  });
  const std::vector<ListedFile> expected = {
      {"QUICKCFG.DAT", 2084, 1, true, 0},
      {"MSGCFG.DAT", 148, 200, false, 1},
      {"FILECFG.DAT", 234, 200, false, 2},
      {"EVENTCFG.DAT", 19, 30, false, 3},
  };
  EXPECT_EQ(visited, expected);
  ASSERT_EQ(BoardFileNames.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(BoardFileNames[i], expected[i].name);
}

// Each entry is typed by its record, so a visit decodes with the right layout.
TEST(BoardFiles, EachFileIsTypedByItsRecord) {
  EXPECT_TRUE((std::is_same_v<decltype(SystemConfigFile)::RecordType, ConfigRecord>));
  EXPECT_TRUE((std::is_same_v<decltype(MsgAreaFile)::RecordType, MsgAreaRecord>));
  EXPECT_TRUE((std::is_same_v<decltype(FileAreaFile)::RecordType, FileAreaRecord>));
  EXPECT_TRUE((std::is_same_v<decltype(EventFile)::RecordType, EventRecord>));
}

// The board keeps the codes' names; how wide a report pads them is the
// report's own.
TEST(CodeNames, AreTheNamesWithoutAReportsPadding) {
  EXPECT_EQ(MailTypeNames[1], "NetMail");
  EXPECT_EQ(MessageStatusNames[0], "Both");
  EXPECT_EQ(AliasPolicyNames[0], "No");
  EXPECT_EQ(EventStatusNames[0], "Deleted");
  EXPECT_EQ(ColourNames[0], "Black");
  for (const auto& table :
       {std::span<const std::string_view>(MailTypeNames), std::span<const std::string_view>(MessageStatusNames),
        std::span<const std::string_view>(AliasPolicyNames), std::span<const std::string_view>(EventStatusNames),
        std::span<const std::string_view>(ColourNames)}) {
    for (const std::string_view name : table) EXPECT_FALSE(name.ends_with(' ')) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace qbbs

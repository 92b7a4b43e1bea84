// The document takes each field's meaning from the record's layout, and a
// field with a layout of its own shows as an object of its fields.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "board/code_tables.h"
#include "board/field_meaning.h"
#include "board/record_layout.h"
#include "qbbsconf/document/record_export.h"
#include "qbbsconf/document/record_import.h"
#include "tests/support/document_json.h"

namespace qbbs {
namespace {

// A reading: a code, one unused byte, a day set; nested twice in a record,
// once with a flag set beside it.
struct Reading {
  std::uint8_t kind = 0;
  std::uint8_t days = 0;
};
template <class Visitor>
constexpr void Layout(Visitor& v, Reading& r) {
  v.Field("kind", r.kind, CodeNamed(AliasPolicyNames));
  v.Skip(1);
  v.Field("days", r.days, Meaning::Days);
}

struct ReadingRecord {
  Reading first;
  std::uint8_t flags = 0;
  std::array<Reading, 2> more{};
};
template <class Visitor>
constexpr void Layout(Visitor& v, ReadingRecord& r) {
  v.Field("first", r.first);
  v.Field("flags", r.flags, Meaning::Flags);
  v.Field("more", r.more);
}
static_assert(LayoutSize<ReadingRecord>() == 3 + 1 + 2 * 3);

using Json = nlohmann::ordered_json;

TEST(RecordMeaning, ANestedLayoutShowsAsAnObjectWithItsMeanings) {
  const std::vector<std::uint8_t> bytes = {2, 0xAB, 0x41, 0x81, 7, 0, 0, 0, 0, 0x80};
  const Json record = test::ExportedRecord<ReadingRecord>(bytes);
  EXPECT_EQ(record, Json::parse(R"({
    "first": {"kind": "Yes", "bytes1to1": "ab", "days": ["Sunday", "Saturday"]},
    "flags": "X------X",
    "more1": {"kind": 7, "days": []},
    "more2": {"kind": "No", "days": ["Bit7"]}})"));
  Problems problems;
  EXPECT_EQ(ImportRecord<ReadingRecord>(test::Read(record), "readings", problems), bytes);
  EXPECT_TRUE(problems.Empty());
}

TEST(RecordMeaning, AProblemInANestedLayoutNamesItsPlace) {
  struct Case {
    const char* what;
    const char* document;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"a code without a name", R"({"first": {"kind": "Never", "days": []}, "flags": "--------",
          "more1": {"kind": 0, "days": []}, "more2": {"kind": 0, "days": []}})",
       "readings, first, kind: \"Never\" is none of No, Maybe or Yes"},
      {"a number for a flag set", R"({"first": {"kind": 0, "days": []}, "flags": 3,
          "more1": {"kind": 0, "days": []}, "more2": {"kind": 0, "days": []}})",
       "readings, flags: expected eight flags, each X or -, found the number 3"},
      {"no object", R"({"first": {"kind": 0, "days": []}, "flags": "--------",
          "more1": {"kind": 0, "days": []}, "more2": true})",
       "readings, more2: expected an object of kind and days, found true"},
      {"an unknown member", R"({"first": {"kind": 0, "days": [], "hour": 1}, "flags": "--------",
          "more1": {"kind": 0, "days": []}, "more2": {"kind": 0, "days": []}})",
       "readings, first, hour: no such field"},
  };
  for (const Case& c : cases) {
    Problems problems;
    EXPECT_FALSE(ImportRecord<ReadingRecord>(test::Read(std::string(c.document)), "readings", problems)) << c.what;
    EXPECT_EQ(problems.Lines(), std::vector<std::string>{c.problem}) << c.what;
  }
}

TEST(RecordMeaning, EachMeaningGivesItsValue) {
  struct Case {
    Meaning meaning;
    long long stored;
    const char* value;
  };
  const std::vector<Case> cases = {
      {Meaning::Plain, 1, "1"},
      {Meaning::Boolean, 1, "true"},
      {Meaning::Boolean, 0, "false"},
      {Meaning::Boolean, 2, "2"},
      {CodeNamed(MailTypeNames), 1, R"("NetMail")"},
      {CodeNamed(MailTypeNames), 4, "4"},
      {Meaning::Colour, 0, R"("Black")"},
      {Meaning::Colour, 16, "16"},
      {Meaning::Days, 0x7F, R"(["Sunday","Monday","Tuesday","Wednesday","Thursday","Friday","Saturday"])"},
      {Meaning::Flags, 0x01, R"("X-------")"},
      {Meaning::Flags, 0xF0, R"("----XXXX")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::IntegerValue(c.meaning, c.stored).dump(), c.value);
    Problems problems;
    EXPECT_EQ(StoredInteger(test::Read(std::string(c.value)), c.meaning, 0, 255, "field", problems), c.stored)
        << c.value;
    EXPECT_TRUE(problems.Empty()) << c.value;
  }
}

TEST(RecordMeaning, ANestedLayoutsFieldsAreNamedInProblems) {
  struct Case {
    std::vector<std::string_view> names;
    const char* list;
  };
  const std::vector<Case> cases = {
      {{"level", "flagsA", "flagsB", "flagsC", "flagsD"}, "level and flagsA to flagsD"},
      {{"kind", "days"}, "kind and days"},
      {{"one"}, "one"},
      {{"flagsA", "flagsB"}, "flagsA and flagsB"},
      {{"a1", "a2", "a3", "b", "c"}, "a1 to a3, b and c"},
      {{"x", "flagsA", "flagsC", "flagsD"}, "x, flagsA, flagsC and flagsD"},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldNameList(c.names), c.list);
}

}  // namespace
}  // namespace qbbs

// Import and the schema agree at every bound that import checks: record
// numbers and record counts, whole numbers of each stored width, the
// lengths of texts, flag sets, hexadecimal bytes and lists. The cases are
// made from the member description that the schema is made from: for each
// bound a value just inside it, which both must take, and one just past it,
// which both must refuse, each in a document that is otherwise the demo
// board's. A few of them, as the manual page gives them, are named below.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/document/board_document.h"
#include "qbbsconf/document/document_export.h"
#include "qbbsconf/document/document_members.h"
#include "qbbsconf/document/document_reader.h"
#include "qbbsconf/document/document_schema.h"
#include "qbbsconf/document/document_shape.h"
#include "tests/support/document_json.h"
#include "tests/support/schema_validators.h"

namespace qbbs {
namespace {

using test::Json;

namespace fs = std::filesystem;
using test::SchemaValidator;
using Form = DocumentMember::Form;

// One side of a bound: the demo board's document with each value of
// `changes` put at its JSON pointer, or, when `bare`, a document of the
// format alone with them.
struct BoundCase {
  std::string what;
  bool bare = false;
  std::vector<std::pair<std::string, Json>> changes;
  bool inside = false;  // within the bound: import takes it
};

// The demo board's document with one record in each list, and the record
// counts at each file's room, so that any record number in range fits.
Json DemoDocument(const std::vector<DocumentMember>& members) {
  Json document = Json::parse(ExportDocument(
      {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(), build::DemoEventFile()}));
  for (const DocumentMember& member : members) {
    if (member.form != Form::Records) continue;
    Json first = document[member.name][0];
    document[member.name] = Json::array({std::move(first)});
    document[std::string(RecordCountsMember)][member.name] = member.size;
  }
  return document;
}

class BoundCases {
 public:
  explicit BoundCases(const Json& demo) : demo_(demo) {}

  std::vector<BoundCase> Of(const std::vector<DocumentMember>& document) {
    for (const DocumentMember& member : document) {
      const std::string at = "/" + member.name;
      if (member.name == RecordCountsMember) {
        // A count below a list's records is refused whatever its bound, so
        // each count is tried with its list empty.
        for (const DocumentMember& count : member.members) {
          Numbers(count, at + "/" + count.name, {{"/" + count.name, Json::array()}});
        }
      } else if (member.name == TailsMember) {
        // As many bytes past the records as the largest file holds, and one
        // more, in a document without records of that file.
        for (const DocumentMember& tail : member.members) {
          for (const auto& [bytes, inside] : {std::pair{tail.size, true}, std::pair{tail.size + 1, false}}) {
            cases_.push_back({at + "/" + tail.name + " of " + std::to_string(bytes) + " bytes",
                              true,
                              {{at + "/" + tail.name, std::string(2 * bytes, 'a')}},
                              inside});
          }
        }
      } else {
        Member(member, at);
      }
    }
    return std::move(cases_);
  }

 private:
  void Member(const DocumentMember& m, const std::string& at) {
    switch (m.form) {
      case Form::Format:
        return;
      case Form::Integer:
      case Form::Boolean:
      case Form::Code:
      case Form::Days:
        return Numbers(m, at, {});
      case Form::Flags:
        return Lengths(at, "X", {7, 8, 9}, 8, 8);
      case Form::Text:
        // A character of two UTF-8 bytes, one byte in code page 437.
        return Lengths(at, "\xC3\xA9", {m.size, m.size + 1}, 0, m.size);
      case Form::Characters:
        return Lengths(at, "\xC3\xA9", {m.size - 1, m.size, m.size + 1}, m.size, m.size);
      case Form::Hex:
        // Two digits a byte: one digit more is refused as well.
        return Lengths(at, "a", {2 * m.size, 2 * m.size + 1, 2 * m.size + 2}, 0, 2 * m.size);
      case Form::List: {
        const Json entry = demo_[Json::json_pointer(at)][0];
        for (const std::size_t count : {m.size - 1, m.size, m.size + 1}) {
          cases_.push_back({at + " of " + std::to_string(count) + " entries",
                            false,
                            {{at, Json(std::vector<Json>(count, entry))}},
                            count == m.size});
        }
        return Numbers(m.members[0], at + "/0", {});
      }
      case Form::Object:
        for (const DocumentMember& member : m.members) Member(member, at + "/" + member.name);
        return;
      case Form::Records: {
        for (const DocumentMember& member : m.members) Member(member, at + "/0/" + member.name);
        // A list past its room: the record past it has a number in range,
        // that of the first, so that only the list's length is past a bound.
        for (const std::size_t count : {m.size, m.size + 1}) {
          Json list = Json::array();
          for (std::size_t entry = 0; entry < count; ++entry) {
            list.push_back(demo_[Json::json_pointer(at)][0]);
            list.back()[std::string(NumberMember)] = entry % m.size + 1;
          }
          cases_.push_back({at + " of " + std::to_string(count) + " records", false, {{at, list}}, count <= m.size});
        }
        return;
      }
    }
  }

  // The numbers around `m`'s range, with `also` made alike.
  void Numbers(const DocumentMember& m, const std::string& at, const std::vector<std::pair<std::string, Json>>& also) {
    for (const long long value : {m.min - 1, m.min, m.max, m.max + 1}) {
      BoundCase bound{at + " = " + std::to_string(value), false, also, m.min <= value && value <= m.max};
      bound.changes.emplace_back(at, value);
      cases_.push_back(std::move(bound));
    }
  }

  // Texts of `unit` repeated each of `counts` times, taken from `min` to
  // `max` times.
  void Lengths(const std::string& at, const std::string& unit, std::initializer_list<std::size_t> counts,
               std::size_t min, std::size_t max) {
    for (const std::size_t count : counts) {
      std::string text;
      for (std::size_t i = 0; i < count; ++i) text += unit;
      cases_.push_back({at + " of " + std::to_string(count) + " \"" + unit + "\"",
                        false,
                        {{at, text}},
                        min <= count && count <= max});
    }
  }

  const Json& demo_;
  std::vector<BoundCase> cases_;
};

std::string DocumentOf(const BoundCase& bound, const Json& demo) {
  Json document = bound.bare ? Json{{"format", std::string(DocumentFormat)}} : demo;
  for (const auto& [pointer, value] : bound.changes) document[Json::json_pointer(pointer)] = value;
  return document.dump(1);
}

// Bounds as the manual page gives them: each must be among the cases, on
// the side given.
struct NamedBound {
  const char* what;
  bool inside;
};
constexpr NamedBound NamedBounds[] = {
    {"/messageAreas/0/number = 0", false},
    {"/messageAreas/0/number = 1", true},
    {"/messageAreas/0/number = 200", true},
    {"/messageAreas/0/number = 201", false},
    {"/fileAreas/0/number = 0", false},
    {"/fileAreas/0/number = 200", true},
    {"/fileAreas/0/number = 201", false},
    {"/events/0/number = 0", false},
    {"/events/0/number = 1", true},
    {"/events/0/number = 30", true},
    {"/events/0/number = 31", false},
    {"/recordCounts/messageAreas = -1", false},
    {"/recordCounts/messageAreas = 0", true},
    {"/recordCounts/messageAreas = 201", false},
    {"/recordCounts/events = 30", true},
    {"/recordCounts/events = 31", false},
    {"/messageAreas of 200 records", true},
    {"/messageAreas of 201 records", false},
    {"/events of 31 records", false},
    // An 8-bit, a 16-bit and a 32-bit number, signed and unsigned.
    {"/messageAreas/0/akaAddress = -1", false},
    {"/messageAreas/0/akaAddress = 255", true},
    {"/messageAreas/0/akaAddress = 256", false},
    {"/messageAreas/0/maxMessages = 65535", true},
    {"/messageAreas/0/maxMessages = 65536", false},
    {"/systemConfiguration/comPort = -32769", false},
    {"/systemConfiguration/comPort = -32768", true},
    {"/systemConfiguration/comPort = 32767", true},
    {"/systemConfiguration/comPort = 32768", false},
    {"/systemConfiguration/longDistanceEnd = -2147483649", false},
    {"/systemConfiguration/longDistanceEnd = 2147483647", true},
    {"/systemConfiguration/longDistanceEnd = 2147483648", false},
    {"/messageAreas/0/areaNameLength = 40", false},
    {"/messageAreas/0/areaNameLength = 41", true},
    {"/messageAreas/0/areaNameLength = 255", true},
    {"/messageAreas/0/areaNameLength = 256", false},
};

std::vector<BoundCase> AllBoundCases(const Json& demo) { return BoundCases(demo).Of(DocumentMembers()); }

TEST(DocumentBounds, TheBoundsTheManualPageGivesAreAmongTheCases) {
  const Json demo = DemoDocument(DocumentMembers());
  const std::vector<BoundCase> cases = AllBoundCases(demo);
  for (const NamedBound& named : NamedBounds) {
    const auto found =
        std::find_if(cases.begin(), cases.end(), [&](const BoundCase& bound) { return bound.what == named.what; });
    ASSERT_NE(found, cases.end()) << named.what;
    EXPECT_EQ(found->inside, named.inside) << named.what;
  }
}

TEST(DocumentBounds, ImportTakesWhatIsWithinEachBoundAndRefusesWhatIsPastIt) {
  const Json demo = DemoDocument(DocumentMembers());
  for (const BoundCase& bound : AllBoundCases(demo)) {
    const ImportedBoard imported = ImportDocument(DocumentOf(bound, demo));
    EXPECT_EQ(imported.problems.empty(), bound.inside)
        << bound.what << (imported.problems.empty() ? "" : ": " + imported.problems[0]);
  }
}

class SchemaBoundsTest : public testing::TestWithParam<SchemaValidator> {};

// The schema refuses exactly what import refuses, at each side of each bound.
TEST_P(SchemaBoundsTest, TheSchemaTakesWhatImportTakesAtEachBound) {
  const std::string missing = test::ValidatorMissing(GetParam());
  if (!missing.empty()) GTEST_SKIP() << missing;
  const fs::path folder = fs::temp_directory_path() / ("qbbs-bounds-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "schema.json", std::ios::binary) << DocumentSchemaText();

  const Json demo = DemoDocument(DocumentMembers());
  const std::vector<BoundCase> cases = AllBoundCases(demo);
  std::vector<std::string> documents;
  for (const BoundCase& bound : cases) documents.push_back(DocumentOf(bound, demo));
  const std::vector<std::string> verdicts = test::Verdicts(GetParam(), folder / "schema.json", documents, folder);
  fs::remove_all(folder);
  ASSERT_EQ(verdicts.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ImportedBoard imported = ImportDocument(documents[i]);
    EXPECT_EQ(verdicts[i] == "valid", imported.problems.empty())
        << cases[i].what << ": " << verdicts[i]
        << (imported.problems.empty() ? "" : ", import: " + imported.problems[0]);
    EXPECT_EQ(verdicts[i] == "valid", cases[i].inside) << cases[i].what << ": " << verdicts[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Validators, SchemaBoundsTest, testing::ValuesIn(test::SchemaValidators), test::TestNameOf);

}  // namespace
}  // namespace qbbs

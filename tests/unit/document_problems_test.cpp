// Every problem an import finds is named with its place, and a document
// with any problem gives no files at all.
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "examples/generator/demo_board.h"
#include "qbbsconf/document/board_document.h"
#include "qbbsconf/document/document_export.h"
#include "qbbsconf/document/document_reader.h"

namespace qbbs {
namespace {

using Json = nlohmann::ordered_json;

Json DemoDocument() {
  const Board demo = {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(),
                      build::DemoEventFile()};
  return Json::parse(ExportDocument(demo));
}

// The record of `section` numbered `number`.
Json& Record(Json& document, const char* section, int number) {
  for (Json& record : document[section]) {
    if (record["number"] == number) return record;
  }
  throw std::out_of_range("the demo board has no such record");
}

std::vector<std::string> ProblemsOf(const std::string& text) {
  const ImportedBoard imported = ImportDocument(text);
  for (const auto& file : imported.board) EXPECT_FALSE(file.has_value()) << "a file from a document with problems";
  return imported.problems;
}

struct Case {
  const char* what;
  std::function<void(Json&)> edit;
  std::string problem;
};

TEST(DocumentProblems, EachProblemNamesItsPlace) {
  const std::string name45(45, 'n');
  const std::vector<Case> cases = {
      {"a text too long", [&](Json& d) { Record(d, "messageAreas", 5)["areaName"] = name45; },
       "message area 5, areaName: 45 characters, at most 40"},
      {"a character code page 437 lacks", [](Json& d) { Record(d, "fileAreas", 1)["filePath"] = "C:\\\xE2\x82\xAC"; },
       "file area 1, filePath: character 4 (U+20AC) is not in code page 437"},
      {"an unknown field", [](Json& d) { Record(d, "events", 4)["colour"] = 1; }, "event 4, colour: no such field"},
      {"an unknown member of a security block",
       [](Json& d) { Record(d, "messageAreas", 1)["security2"]["flagsE"] = "--------"; },
       "message area 1, security2, flagsE: no such field"},
      {"an unknown file", [](Json& d) { d["userFile"] = Json::array(); }, "document, userFile: no such field"},
      {"a missing field", [](Json& d) { Record(d, "messageAreas", 30).erase("daysKeepOld"); },
       "message area 30, daysKeepOld: missing"},
      {"a number out of range above", [](Json& d) { Record(d, "messageAreas", 1)["maxMessages"] = 65536; },
       "message area 1, maxMessages: 65536, at most 65535"},
      {"the largest unsigned number",
       [](Json& d) { Record(d, "messageAreas", 1)["maxMessages"] = 18446744073709551615u; },
       "message area 1, maxMessages: 18446744073709551615, at most 65535"},
      {"a number out of range below", [](Json& d) { d["systemConfiguration"]["comPort"] = -32769; },
       "system configuration, comPort: -32769, at least -32768"},
      {"an unsigned number below zero", [](Json& d) { Record(d, "fileAreas", 2)["downloadSecurity"]["level"] = -1; },
       "file area 2, downloadSecurity, level: -1, at least 0"},
      {"a matrix entry out of range", [](Json& d) { d["systemConfiguration"]["matrixNet"][10] = 40000; },
       "system configuration, matrixNet, entry 10: 40000, at most 32767"},
      {"a text for a number", [](Json& d) { Record(d, "events", 1)["time"] = "noon"; },
       "event 1, time: expected a whole number from -2147483648 to 2147483647, found a text"},
      {"a fraction", [](Json& d) { Record(d, "events", 1)["errorLevel"] = 1.5; },
       "event 1, errorLevel: expected a whole number from 0 to 255, found the number 1.5"},
      {"a text for a Boolean", [](Json& d) { Record(d, "fileAreas", 3)["allowUploads"] = "yes"; },
       "file area 3, allowUploads: expected true or false, found a text"},
      {"a Boolean number out of range", [](Json& d) { d["systemConfiguration"]["snowCheck"] = 256; },
       "system configuration, snowCheck: 256, at most 255"},
      {"an unknown code name", [](Json& d) { Record(d, "messageAreas", 1)["mailType"] = "Echo"; },
       "message area 1, mailType: \"Echo\" is none of Standard, NetMail, EMail or EchoMail"},
      {"a code of the wrong type", [](Json& d) { Record(d, "messageAreas", 1)["aliases"] = true; },
       "message area 1, aliases: expected No, Maybe or Yes, or a number, found true"},
      {"an unknown colour", [](Json& d) { d["systemConfiguration"]["borderColour"] = "Pink"; },
       "system configuration, borderColour: \"Pink\" is none of Black, Blue, Green, Cyan, Red, Magenta, Brown, "
       "Light grey, Dark grey, Light blue, Light green, Light cyan, Light red, Light magenta, Yellow or White"},
      {"an unknown day",
       [](Json& d) {
         Record(d, "events", 2)["days"] = {"Monday", "Funday"};
       },
       "event 2, days: \"Funday\" is no day; the names are Sunday, Monday, Tuesday, Wednesday, Thursday, "
       "Friday, Saturday and Bit7"},
      {"flags that are not eight", [](Json& d) { Record(d, "messageAreas", 5)["security2"]["flagsA"] = "XX"; },
       "message area 5, security2, flagsA: expected eight flags, each X or -, found \"XX\""},
      {"member flags that are not eight characters", [](Json& d) { d["systemConfiguration"]["memberFlagsC"] = "ABC"; },
       "system configuration, memberFlagsC: 3 characters, exactly 8"},
      {"member flags of nine characters", [](Json& d) { d["systemConfiguration"]["memberFlagsD"] = "ABCDEFGHI"; },
       "system configuration, memberFlagsD: 9 characters, exactly 8"},
      {"a security block that is no object", [](Json& d) { Record(d, "messageAreas", 1)["security1"] = 10; },
       "message area 1, security1: expected an object of level and flagsA to flagsD, found the number 10"},
      {"a matrix column of ten", [](Json& d) { d["systemConfiguration"]["matrixZone"].erase(0); },
       "system configuration, matrixZone: expected a list of 11 numbers, found 10 entries"},
      {"bytes that are no hexadecimal", [](Json& d) { Record(d, "messageAreas", 1)["bytes136to147"] = "0g"; },
       "message area 1, bytes136to147: expected hexadecimal bytes, two digits each"},
      {"more bytes than the region holds", [](Json& d) { Record(d, "events", 1)["bytes8to18"] = std::string(24, '1'); },
       "event 1, bytes8to18: 12 bytes, at most 11"},
      {"more text bytes than the field holds",
       [](Json& d) { Record(d, "messageAreas", 1)["originLineBytes"] = std::string(118, '0'); },
       "message area 1, originLineBytes: 59 bytes, at most 58"},
      {"a length that is not damaged", [](Json& d) { Record(d, "messageAreas", 1)["areaNameLength"] = 30; },
       "message area 1, areaNameLength: 30, at least 41"},
      {"a record that is no object", [](Json& d) { d["events"][4] = "deleted"; },
       "events, entry 5: expected an object of fields, found a text"},
      {"records that are no list", [](Json& d) { d["fileAreas"] = Json::object(); },
       "file areas: expected a list of records, found an object"},
      {"more records than the file has",
       [](Json& d) {
         const Json event = Record(d, "events", 1);
         d["events"] = Json::array();
         for (int n = 1; n <= 31; ++n) {
           d["events"].push_back(event);
           d["events"].back()["number"] = n;
         }
       },
       "events: 31 records, at most 30"},
      // The demo's 30 events of 19 bytes, then a tail of 1 MiB.
      {"a file too large",
       [](Json& d) {
         d["bytesPastLastRecord"] = {{"events", std::string(2 << 20, '0')}};
       },
       "events: the file would be " + std::to_string(30 * 19 + (1 << 20)) + " bytes, at most " +
           std::to_string(1 << 20)},
      {"a tail of an unknown file",
       [](Json& d) {
         d["bytesPastLastRecord"] = {{"users", ""}};
       },
       "bytesPastLastRecord, users: no such field"},
      {"another format", [](Json& d) { d["format"] = "qbbsconf 3"; },
       "format: \"qbbsconf 3\", expected \"qbbsconf 2\" or \"qbbsconf 1\""},
      // The records' numbers and the files' record counts.
      {"a number out of range", [](Json& d) { Record(d, "messageAreas", 200)["number"] = 201; },
       "message areas, entry 13, number: 201, at most 200"},
      {"a number below range", [](Json& d) { Record(d, "events", 8)["number"] = 0; },
       "events, entry 8, number: 0, at least 1"},
      {"a number that is no number", [](Json& d) { Record(d, "fileAreas", 4)["number"] = "4"; },
       "file areas, entry 4, number: expected a whole number from 1 to 200, found a text"},
      {"a number given twice", [](Json& d) { Record(d, "messageAreas", 3)["number"] = 1; },
       "message area 1: given twice, as entries 1 and 3 of the list"},
      {"a record without its number", [](Json& d) { Record(d, "events", 2).erase("number"); },
       "events, entry 2, number: missing"},
      {"a record past the record count", [](Json& d) { d["recordCounts"]["events"] = 7; },
       "event 8: past the file's last record; recordCounts, events gives 7"},
      {"a record count out of range", [](Json& d) { d["recordCounts"]["messageAreas"] = 201; },
       "recordCounts, messageAreas: 201, at most 200"},
      {"no record count for a list", [](Json& d) { d["recordCounts"].erase("fileAreas"); },
       "recordCounts, fileAreas: missing"},
      {"a record count of an unknown file", [](Json& d) { d["recordCounts"]["users"] = 1; },
       "recordCounts, users: no such field"},
      {"a flag set of nine", [](Json& d) { Record(d, "fileAreas", 1)["searchSecurity"]["flagsB"] = "XXXXXXXXX"; },
       "file area 1, searchSecurity, flagsB: expected eight flags, each X or -, found \"XXXXXXXXX\""},
      {"no format", [](Json& d) { d.erase("format"); }, "document, format: missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json document = DemoDocument();
    c.edit(document);
    EXPECT_EQ(ProblemsOf(document.dump()), std::vector<std::string>{c.problem});
  }
}

TEST(DocumentProblems, EveryProblemOfADocumentIsListed) {
  Json document = DemoDocument();
  Record(document, "messageAreas", 2)["maxMessages"] = -1;
  Record(document, "events", 8)["forced"] = "no";
  EXPECT_EQ(ProblemsOf(document.dump()),
            (std::vector<std::string>{"message area 2, maxMessages: -1, at least 0",
                                      "event 8, forced: expected true or false, found a text"}));
}

// A member given twice in one object is a problem at its place, for each
// such member; the value given first is the one checked.
TEST(DocumentProblems, EveryMemberGivenTwiceIsNamed) {
  EXPECT_EQ(ProblemsOf(R"({"format": "qbbsconf 2", "events": [{"number": 1, "status": "Enabled", "time": 0,
                            "errorLevel": 0, "days": [], "forced": false, "time": 5, "forced": true}],
                            "recordCounts": {"events": 1}, "format": "qbbsconf 2"})"),
            (std::vector<std::string>{"event 1, time: given twice", "event 1, forced: given twice",
                                      "document, format: given twice"}));
  std::string text = DemoDocument().dump();
  const std::string flags = "\"flagsD\":";
  text.insert(text.find(flags), flags + "\"--------\",");
  EXPECT_EQ(ProblemsOf(text), std::vector<std::string>{"system configuration, newUserSecurity, flagsD: given twice"});
}

TEST(DocumentProblems, ABrokenDocumentIsNamedAsSuch) {
  struct BrokenCase {
    const char* what;
    std::string text;
    std::string problem;  // empty: any message of the parser
  };
  using namespace std::string_literals;
  const BrokenCase cases[] = {
      // Cut short anywhere, the document ends early, whatever the reader
      // expected next.
      {"a cut document", R"({"events": [])", "1:14: the document ends early"},
      {"a document cut after a name", "{\"events\":\n  ", "2:3: the document ends early"},
      {"a document cut within a number", R"({"events": [1, -)", "1:17: the document ends early"},
      {"a document cut within a text", R"({"format": "qbbs)", "1:17: the document ends early, inside a text"},
      {"a document cut within a name", R"({"form)", "1:7: the document ends early, inside a text"},
      {"an empty document", "", "1:1: the document is empty"},
      {"a document of white space", "\n\n  ", "3:3: the document is empty"},
      {"a member given twice", R"({"format": "qbbsconf 1", "events": [], "events": []})",
       "document, events: given twice"},
      {"a member given twice in a record",
       R"({"format": "qbbsconf 1", "messageAreas": [{}, {}, {}, {}, {"areaName": "a", "areaName": "b"}]})",
       "message area 5, areaName: given twice"},
      {"a member given twice in the system configuration", R"({"systemConfiguration": {"a": 1, "b": 2, "a": 3}})",
       "system configuration, a: given twice"},
      {"a member given twice in a security block", R"({"messageAreas": [{"readSecurity": {"level": 1, "level": 2}}]})",
       "message area 1, readSecurity, level: given twice"},
      {"a member given twice in a list of a record", R"({"events": [{"days": [{"x": 1, "x": 1}]}]})",
       "event 1, days, entry 0, x: given twice"},
      {"a tail given twice", R"({"bytesPastLastRecord": {"events": "", "events": ""}})",
       "bytesPastLastRecord, events: given twice"},
      {"a number too large for a double", R"({"events": [1e400]})",
       "1:13: not a JSON document: Number too big to be stored in double."},
      {"a negative number too large deep inside", "{\"messageAreas\": [\n  {\"maxMessages\": -2e999}]}",
       "2:19: not a JSON document: Number too big to be stored in double."},
      {"escaped line ends before a problem", "{\"format\": \"a\\n\\nb\\u000a\",\n \"events\": [1e400]}",
       "2:13: not a JSON document: Number too big to be stored in double."},
      {"a NUL byte after the document", "{\"events\": []}\0garbage]]]"s,
       "1:15: not a JSON document: a NUL byte after the document"},
      {"a NUL byte after white space", "{\"events\": []}\n \0"s,
       "2:2: not a JSON document: a NUL byte after the document"},
      {"a NUL byte within the document", "{\"events\": \0[]}"s,
       "1:12: not a JSON document: a NUL byte within the document"},
      {"a NUL byte within a text", "{\"format\": \"qbbs\0\"}"s,
       "1:17: not a JSON document: a NUL byte within the document"},
      {"text after the document", R"({"events": []} x)", ""},
      // The 65th level is the 64th list inside the document's object.
      {"lists nested too deep", "{\"events\": " + std::string(100, '['),
       "1:75: not a JSON document: lists and objects nested more than 64 deep"},
      {"a list", "[]", "document: expected an object, found a list"},
      {"no file", R"({"format": "qbbsconf 1"})", "document: describes no configuration file"},
      {"text that is not UTF-8", "{\"format\": \"\xFF\"}", ""},
      // A character's first byte is the text's last, and the document ends
      // after the text: the character's other bytes would be past it.
      {"a text cut within a character at the document's end", "{\"events\": [], \"format\": \"m\xF3\"",
       "1:30: not a JSON document: Invalid encoding in string."},
      {"a name cut within a character at the document's end", "{\"events\": [], \"\xF3\"",
       "1:19: not a JSON document: Invalid encoding in string."},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> problems = ProblemsOf(c.text);
    ASSERT_EQ(problems.size(), 1u);
    // Only a problem of the text begins with its place in it.
    EXPECT_EQ(ImportDocument(c.text).placedInText, std::regex_search(problems[0], std::regex("^[0-9]+:[0-9]+: ")));
    if (c.problem.empty()) {
      EXPECT_TRUE(std::regex_search(problems[0], std::regex("^[0-9]+:[0-9]+: not a JSON document: "))) << problems[0];
    } else {
      EXPECT_EQ(problems[0], c.problem);
    }
  }
}

}  // namespace
}  // namespace qbbs

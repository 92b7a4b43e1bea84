// Every problem an import finds is named with its place, and a document
// with any problem gives no files at all.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "qbbsconf/board_document.h"
#include "examples/generator/demo_board.h"

namespace qbbs {
namespace {

using Json = nlohmann::ordered_json;

Json DemoDocument() {
  const Board demo = {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(),
                      build::DemoEventFile()};
  return Json::parse(ExportDocument(demo));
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
      {"a text too long", [&](Json& d) { d["messageAreas"][12]["areaName"] = name45; },
       "message areas, record 12, areaName: 45 characters, at most 40"},
      {"a character code page 437 lacks", [](Json& d) { d["fileAreas"][0]["filePath"] = "C:\\\xE2\x82\xAC"; },
       "file areas, record 0, filePath: character 4 (U+20AC) is not in code page 437"},
      {"an unknown field", [](Json& d) { d["events"][3]["colour"] = 1; }, "events, record 3, colour: no such field"},
      {"an unknown member of a security block", [](Json& d) { d["messageAreas"][0]["security2"]["flagsE"] = "--------"; },
       "message areas, record 0, security2, flagsE: no such field"},
      {"an unknown file", [](Json& d) { d["userFile"] = Json::array(); }, "document, userFile: no such field"},
      {"a missing field", [](Json& d) { d["messageAreas"][7].erase("daysKeepOld"); },
       "message areas, record 7, daysKeepOld: missing"},
      {"a number out of range above", [](Json& d) { d["messageAreas"][0]["maxMessages"] = 65536; },
       "message areas, record 0, maxMessages: 65536, at most 65535"},
      {"the largest unsigned number", [](Json& d) { d["messageAreas"][0]["maxMessages"] = 18446744073709551615u; },
       "message areas, record 0, maxMessages: 18446744073709551615, at most 65535"},
      {"a number out of range below", [](Json& d) { d["systemConfiguration"]["comPort"] = -32769; },
       "system configuration, comPort: -32769, at least -32768"},
      {"an unsigned number below zero", [](Json& d) { d["fileAreas"][1]["downloadSecurity"]["level"] = -1; },
       "file areas, record 1, downloadSecurity, level: -1, at least 0"},
      {"a matrix entry out of range", [](Json& d) { d["systemConfiguration"]["matrixNet"][10] = 40000; },
       "system configuration, matrixNet, entry 10: 40000, at most 32767"},
      {"a text for a number", [](Json& d) { d["events"][0]["time"] = "noon"; },
       "events, record 0, time: expected a whole number from -2147483648 to 2147483647, found a text"},
      {"a fraction", [](Json& d) { d["events"][0]["errorLevel"] = 1.5; },
       "events, record 0, errorLevel: expected a whole number from 0 to 255, found the number 1.5"},
      {"a text for a Boolean", [](Json& d) { d["fileAreas"][2]["allowUploads"] = "yes"; },
       "file areas, record 2, allowUploads: expected true or false, found a text"},
      {"a Boolean number out of range", [](Json& d) { d["systemConfiguration"]["snowCheck"] = 256; },
       "system configuration, snowCheck: 256, at most 255"},
      {"an unknown code name", [](Json& d) { d["messageAreas"][0]["mailType"] = "Echo"; },
       "message areas, record 0, mailType: \"Echo\" is none of Standard, NetMail, EMail or EchoMail"},
      {"a code of the wrong type", [](Json& d) { d["messageAreas"][0]["aliases"] = true; },
       "message areas, record 0, aliases: expected No, Maybe or Yes, or a number, found true"},
      {"an unknown colour", [](Json& d) { d["systemConfiguration"]["borderColour"] = "Pink"; },
       "system configuration, borderColour: \"Pink\" is none of Black, Blue, Green, Cyan, Red, Magenta, Brown, "
       "Light grey, Dark grey, Light blue, Light green, Light cyan, Light red, Light magenta, Yellow or White"},
      {"an unknown day", [](Json& d) { d["events"][1]["days"] = {"Monday", "Funday"}; },
       "events, record 1, days: \"Funday\" is no day; the names are Sunday, Monday, Tuesday, Wednesday, Thursday, "
       "Friday, Saturday and Bit7"},
      {"flags that are not eight", [](Json& d) { d["messageAreas"][3]["security2"]["flagsA"] = "XX"; },
       "message areas, record 3, security2, flagsA: expected eight flags, each X or -, found \"XX\""},
      {"member flags that are not eight characters", [](Json& d) { d["systemConfiguration"]["memberFlagsC"] = "ABC"; },
       "system configuration, memberFlagsC: 3 characters, exactly 8"},
      {"a security block that is no object", [](Json& d) { d["messageAreas"][0]["security1"] = 10; },
       "message areas, record 0, security1: expected an object of level and flagsA to flagsD, found the number 10"},
      {"a matrix column of ten", [](Json& d) { d["systemConfiguration"]["matrixZone"].erase(0); },
       "system configuration, matrixZone: expected a list of 11 numbers, found 10 entries"},
      {"bytes that are no hexadecimal", [](Json& d) { d["messageAreas"][0]["bytes136to147"] = "0g"; },
       "message areas, record 0, bytes136to147: expected hexadecimal bytes, two digits each"},
      {"more bytes than the region holds", [](Json& d) { d["events"][0]["bytes8to18"] = std::string(24, '1'); },
       "events, record 0, bytes8to18: 12 bytes, at most 11"},
      {"more text bytes than the field holds", [](Json& d) { d["messageAreas"][0]["originLineBytes"] = std::string(118, '0'); },
       "message areas, record 0, originLineBytes: 59 bytes, at most 58"},
      {"a length that is not damaged", [](Json& d) { d["messageAreas"][0]["areaNameLength"] = 30; },
       "message areas, record 0, areaNameLength: 30, at least 41"},
      {"a record that is no object", [](Json& d) { d["events"][4] = "deleted"; },
       "events, record 4: expected an object of fields, found a text"},
      {"records that are no list", [](Json& d) { d["fileAreas"] = Json::object(); },
       "file areas: expected a list of records, found an object"},
      {"more records than the file has", [](Json& d) { d["events"].push_back(d["events"][0]); },
       "events: 31 records, at most 30"},
      // The demo's 30 events of 19 bytes, then a tail of 1 MiB.
      {"a file too large", [](Json& d) { d["bytesPastLastRecord"] = {{"events", std::string(2 << 20, '0')}}; },
       "events: the file would be " + std::to_string(30 * 19 + (1 << 20)) + " bytes, at most " +
           std::to_string(1 << 20)},
      {"a tail of an unknown file", [](Json& d) { d["bytesPastLastRecord"] = {{"users", ""}}; },
       "bytesPastLastRecord, users: no such field"},
      {"another format", [](Json& d) { d["format"] = "qbbsconf 2"; }, "format: \"qbbsconf 2\", expected \"qbbsconf 1\""},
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
  document["messageAreas"][1]["maxMessages"] = -1;
  document["events"][29]["forced"] = "no";
  EXPECT_EQ(ProblemsOf(document.dump()),
            (std::vector<std::string>{"message areas, record 1, maxMessages: -1, at least 0",
                                      "events, record 29, forced: expected true or false, found a text"}));
}

TEST(DocumentProblems, ABrokenDocumentIsNamedAsSuch) {
  struct BrokenCase {
    const char* what;
    std::string text;
    std::string problem;  // empty: any message of the parser
  };
  using namespace std::string_literals;
  const BrokenCase cases[] = {
      {"a cut document", R"({"events": [])",
       "not a JSON document: parse error at line 1, column 14: syntax error while parsing object - unexpected end "
       "of input; expected '}'"},
      {"a member given twice", R"({"format": "qbbsconf 1", "events": [], "events": []})",
       "document, events: given twice"},
      {"a member given twice in a record",
       R"({"format": "qbbsconf 1", "messageAreas": [{}, {}, {}, {}, {"areaName": "a", "areaName": "b"}]})",
       "message areas, record 4, areaName: given twice"},
      {"a member given twice in the system configuration", R"({"systemConfiguration": {"a": 1, "b": 2, "a": 3}})",
       "system configuration, a: given twice"},
      {"a member given twice in a security block",
       R"({"messageAreas": [{"readSecurity": {"level": 1, "level": 2}}]})",
       "message areas, record 0, readSecurity, level: given twice"},
      {"a member given twice in a list of a record", R"({"events": [{"days": [{"x": 1, "x": 1}]}]})",
       "events, record 0, days, entry 0, x: given twice"},
      {"a tail given twice", R"({"bytesPastLastRecord": {"events": "", "events": ""}})",
       "bytesPastLastRecord, events: given twice"},
      {"a number too large for a double", R"({"events": [1e400]})",
       "not a JSON document: parse error at line 1, column 13: number overflow parsing '1e400'"},
      {"a negative number too large deep inside", "{\"messageAreas\": [\n  {\"maxMessages\": -2e999}]}",
       "not a JSON document: parse error at line 2, column 19: number overflow parsing '-2e999'"},
      {"a NUL byte after the document", "{\"events\": []}\0garbage]]]"s,
       "not a JSON document: parse error at line 1, column 15: a NUL byte after the document"},
      {"a NUL byte after white space", "{\"events\": []}\n \0"s,
       "not a JSON document: parse error at line 2, column 2: a NUL byte after the document"},
      {"a NUL byte within the document", "{\"events\": \0[]}"s,
       "not a JSON document: parse error at line 1, column 12: a NUL byte within the document"},
      {"a NUL byte within a text", "{\"format\": \"qbbs\0\"}"s,
       "not a JSON document: parse error at line 1, column 17: a NUL byte within the document"},
      {"text after the document", R"({"events": []} x)", ""},
      {"lists nested too deep", std::string(100, '['),
       "not a JSON document: parse error at line 1, column 65: lists and objects nested more than 64 deep"},
      {"a list", "[]", "document: expected an object, found a list"},
      {"no file", R"({"format": "qbbsconf 1"})", "document: describes no configuration file"},
      {"text that is not UTF-8", "{\"format\": \"\xFF\"}", ""},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> problems = ProblemsOf(c.text);
    ASSERT_EQ(problems.size(), 1u);
    if (c.problem.empty()) {
      EXPECT_TRUE(problems[0].starts_with("not a JSON document: ")) << problems[0];
    } else {
      EXPECT_EQ(problems[0], c.problem);
    }
  }
}

}  // namespace
}  // namespace qbbs

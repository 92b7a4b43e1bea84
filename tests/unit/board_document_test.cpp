// The document of a board: its shape, and that export then import gives
// every file back byte for byte, whatever it holds.
#include "qbbsconf/document/board_document.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "examples/generator/config_file.h"
#include "examples/generator/demo_board.h"
#include "examples/generator/event_file.h"
#include "examples/generator/file_area_file.h"
#include "examples/generator/msg_area_file.h"
#include "qbbsconf/document/document_export.h"
#include "qbbsconf/document/document_reader.h"
#include "qbbsconf/document/record_export.h"
#include "qbbsconf/document/record_import.h"
#include "tests/support/document_json.h"

namespace qbbs {
namespace {

using Json = nlohmann::ordered_json;
using build::Bytes;

enum FileIndex : std::size_t { Config = 0, MsgAreas = 1, FileAreas = 2, Events = 3 };

Board BoardOf(FileIndex index, const Bytes& bytes) {
  Board board;
  board[index] = bytes;
  return board;
}

Board DemoBoard() {
  return {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(), build::DemoEventFile()};
}

// The files the document of `board` gives back.
Board RoundTrip(const Board& board) {
  const ImportedBoard imported = ImportDocument(ExportDocument(board));
  EXPECT_EQ(imported.problems, std::vector<std::string>{});
  return imported.board;
}

TEST(BoardDocument, OneEventIsAnObjectOfItsNamedFields) {
  // A weekday event: status 1, time 45, errorlevel 50,
  // days 62 (Monday to Friday), not forced.
  const Bytes events = build::EventFileBytes({{.status = 1, .time = 45, .errorLevel = 50, .days = 62, .forced = 0}});
  EXPECT_EQ(ExportDocument(BoardOf(Events, events)),
            "{\n"
            "  \"format\": \"qbbsconf 2\",\n"
            "  \"events\": [\n"
            "    {\n"
            "      \"number\": 1,\n"
            "      \"status\": \"Enabled\",\n"
            "      \"time\": 45,\n"
            "      \"errorLevel\": 50,\n"
            "      \"days\": [\"Monday\", \"Tuesday\", \"Wednesday\", \"Thursday\", \"Friday\"],\n"
            "      \"forced\": false\n"
            "    }\n"
            "  ],\n"
            "  \"recordCounts\": {\"events\": 1}\n"
            "}\n");
}

TEST(BoardDocument, OneMessageAreaShowsItsCodesBooleansAndSecurityBlocks) {
  build::MsgAreaFields area{.areaName = "Fido: Sysops",
                            .mailType = 3,
                            .messageStatus = 1,
                            .combined = 1,
                            .aliases = 1,
                            .akaAddress = 2,
                            .originLine = "Home",
                            .allowDelete = 0,
                            .maxMessages = 65535,
                            .daysKeepReceived = 7,
                            .daysKeepOld = 30};
  area.security[0] = {100, 3, 0, 0, 128};
  area.security[3] = {65535, 255, 1, 2, 4};
  const std::string blank =
      R"({"level": 0, "flagsA": "--------", "flagsB": "--------", "flagsC": "--------", "flagsD": "--------"})";
  EXPECT_EQ(ExportDocument(BoardOf(MsgAreas, build::MsgAreaFileBytes({area}))),
            "{\n"
            "  \"format\": \"qbbsconf 2\",\n"
            "  \"messageAreas\": [\n"
            "    {\n"
            "      \"number\": 1,\n"
            "      \"areaName\": \"Fido: Sysops\",\n"
            "      \"mailType\": \"EchoMail\",\n"
            "      \"messageStatus\": \"Private\",\n"
            "      \"combined\": true,\n"
            "      \"aliases\": \"Maybe\",\n"
            "      \"akaAddress\": 2,\n"
            "      \"originLine\": \"Home\",\n"
            "      \"allowDelete\": false,\n"
            "      \"maxMessages\": 65535,\n"
            "      \"daysKeepReceived\": 7,\n"
            "      \"daysKeepOld\": 30,\n"
            "      \"security1\": {\"level\": 100, \"flagsA\": \"XX------\", \"flagsB\": \"--------\", "
            "\"flagsC\": \"--------\", \"flagsD\": \"-------X\"},\n"
            "      \"security2\": " +
                blank +
                ",\n"
                "      \"security3\": " +
                blank +
                ",\n"
                "      \"security4\": {\"level\": 65535, \"flagsA\": \"XXXXXXXX\", \"flagsB\": \"X-------\", "
                "\"flagsC\": \"-X------\", \"flagsD\": \"--X-----\"}\n"
                "    }\n"
                "  ],\n"
                "  \"recordCounts\": {\"messageAreas\": 1}\n"
                "}\n");
}

TEST(BoardDocument, OneFileAreaShowsItsPathsAndThreeSecurityBlocks) {
  const Bytes areas = build::FileAreaFileBytes({{.areaName = "Utilities",
                                                 .filePath = "C:\\FILES\\UTIL\\",
                                                 .listPath = "",
                                                 .allowUploads = 1,
                                                 .ignoreKFileRatio = 0,
                                                 .ignoreRatios = 1,
                                                 .download = {65535, 1, 0, 0, 0},
                                                 .search = {20, 0, 0, 0, 0},
                                                 .fileTemplate = {30, 0, 0, 0, 128}}});
  const Json document = Json::parse(ExportDocument(BoardOf(FileAreas, areas)));
  const Json expected = Json::parse(R"({
    "number": 1, "areaName": "Utilities", "filePath": "C:\\FILES\\UTIL\\", "listPath": "",
    "allowUploads": true, "ignoreKFileRatio": false, "ignoreRatios": true,
    "downloadSecurity": {"level": 65535, "flagsA": "X-------", "flagsB": "--------", "flagsC": "--------", "flagsD": "--------"},
    "searchSecurity": {"level": 20, "flagsA": "--------", "flagsB": "--------", "flagsC": "--------", "flagsD": "--------"},
    "templateSecurity": {"level": 30, "flagsA": "--------", "flagsB": "--------", "flagsC": "--------", "flagsD": "-------X"}
  })");
  ASSERT_EQ(document["fileAreas"].size(), 1u);
  EXPECT_EQ(document["fileAreas"][0], expected);
  EXPECT_EQ(std::next(document["fileAreas"][0].begin()).key(), "areaName")
      << "fields in record order, after the number";
}

TEST(BoardDocument, TheSystemConfigurationIsOneObjectInRecordOrder) {
  build::ConfigFields fields{.comPort = -1, .initDelay = 65535, .sysopName = "Ada", .foreground = 7, .background = 300};
  fields.matrix[10] = {1, 2, 3, 4};
  fields.lowBaudStart = static_cast<std::int32_t>(0x80000000u);
  fields.zModem = 1;
  fields.memberFlagsA = "AB-D-F-H";
  const Json config =
      Json::parse(ExportDocument(BoardOf(Config, build::ConfigRecordBytes(fields))))["systemConfiguration"];
  EXPECT_EQ(config.begin().key(), "comPort");
  EXPECT_EQ(config["comPort"], -1);
  EXPECT_EQ(config["initDelay"], 65535);
  EXPECT_EQ(config["lowBaudStart"], -2147483648LL);
  EXPECT_EQ(config["sysopName"], "Ada");
  EXPECT_EQ(config["foreground"], "Light grey");
  EXPECT_EQ(config["background"], 300) << "a colour without a name stays a number";
  EXPECT_EQ(config["matrixZone"], Json::parse("[0,0,0,0,0,0,0,0,0,0,1]"));
  EXPECT_EQ(config["matrixPoint"][10], 4);
  EXPECT_EQ(config["zModem"], true);
  EXPECT_EQ(config["yModem"], false);
  EXPECT_EQ(config["memberFlagsA"], "AB-D-F-H");
  EXPECT_EQ(config["extraSpace"], "") << "400 zero bytes";
  EXPECT_EQ(config.size(), 102u) << "every named field and nothing else";
}

}  // namespace

// A record that keeps its blocks in one array: they show as numbered fields,
// as separate block fields would.
struct BlockArrayRecord {
  std::array<SecurityBlock, 2> security;
  std::uint8_t open = 0;
};
template <class Visitor>
constexpr void Layout(Visitor& v, BlockArrayRecord& r) {
  v.Field("security", r.security);
  v.Field("open", r.open, Meaning::Boolean);
  v.Skip(1);
}

namespace {

TEST(BoardDocument, AnArrayOfBlocksShowsAsNumberedFields) {
  const std::vector<std::uint8_t> bytes = {1, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0x80, 1, 7};
  const Json record = test::ExportedRecord<BlockArrayRecord>(bytes);
  EXPECT_EQ(record, Json::parse(R"({
    "security1": {"level": 1, "flagsA": "X-------", "flagsB": "--------", "flagsC": "--------", "flagsD": "--------"},
    "security2": {"level": 65535, "flagsA": "--------", "flagsB": "--------", "flagsC": "--------", "flagsD": "-------X"},
    "open": true,
    "bytes13to13": "07"})"));
  Problems problems;
  EXPECT_EQ(ImportRecord<BlockArrayRecord>(test::Read(record), "blocks", problems), bytes);
  EXPECT_TRUE(problems.Empty());
}

TEST(BoardDocument, TheDemoBoardComesBackByteForByte) {
  const Board demo = DemoBoard();
  EXPECT_EQ(RoundTrip(demo), demo);
}

TEST(BoardDocument, TheSameFilesGiveTheSameDocument) {
  const Board demo = DemoBoard();
  const std::string document = ExportDocument(demo);
  EXPECT_EQ(ExportDocument(demo), document);
  EXPECT_EQ(ExportDocument(RoundTrip(demo)), document);
}

// The pointer of `pointer` into `document`, where the index of a list is
// the number of a record: "/messageAreas/12/areaName" is message area 12's
// name (or points nowhere when the list holds no area 12).
Json::json_pointer Numbered(const Json& document, const std::string& pointer) {
  Json::json_pointer numbered(pointer);
  std::vector<std::string> tokens;
  for (Json::json_pointer p = numbered; !p.empty(); p = p.parent_pointer()) tokens.insert(tokens.begin(), p.back());
  if (tokens.size() < 2 || !document.contains(tokens[0]) || !document[tokens[0]].is_array()) return numbered;
  const Json& list = document[tokens[0]];
  std::size_t index = 0;
  while (index < list.size() && list[index].value("number", 0) != std::stoi(tokens[1])) ++index;
  tokens[1] = std::to_string(index);
  std::string indexed;
  for (const std::string& token : tokens) indexed += "/" + token;
  return Json::json_pointer(indexed);
}

Bytes Patched(Bytes bytes, std::size_t offset, std::initializer_list<std::uint8_t> patch) {
  std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Damaged files come back byte for byte, and the document shows the damage
// where each case says.
TEST(BoardDocument, DamagedFilesComeBackAndShowWhatTheyHold) {
  const Bytes msg = build::MsgAreaFileBytes(std::vector<build::MsgAreaFields>(200, {.areaName = "Area"}));
  const Bytes files = build::FileAreaFileBytes(std::vector<build::FileAreaFields>(200, {.areaName = "Files"}));
  const Bytes events = build::EventFileBytes(std::vector<build::EventFields>(30));
  const Bytes config = build::ConfigRecordBytes({});
  Bytes longer = msg;
  longer.insert(longer.end(), {1, 2, 3});
  struct Case {
    const char* what;
    FileIndex file;
    Bytes bytes;
    const char* pointer;
    Json shown;
  };
  const std::vector<Case> cases = {
      {"a mail type without a name", MsgAreas, Patched(msg, 148 * 5 + 41, {7}), "/messageAreas/6/mailType", 7},
      {"a Boolean byte of 2", MsgAreas, Patched(msg, 43, {2}), "/messageAreas/1/combined", 2},
      {"an alias code without a name", MsgAreas, Patched(msg, 44, {3}), "/messageAreas/1/aliases", 3},
      {"a damaged length", MsgAreas, Patched(msg, 0, {200}), "/messageAreas/1/areaNameLength", 200},
      {"the text of a damaged length", MsgAreas, Patched(msg, 0, {200}), "/messageAreas/1/areaName",
       "Area" + std::string(36, '\0')},
      // The room from its first character: "Area", zeros up to byte 10, then "x", 0, "y".
      {"bytes after a text", MsgAreas, Patched(msg, 10, {'x', 0, 'y'}), "/messageAreas/1/areaNameBytes",
       "41726561"
       "0000000000"
       "780079"},
      {"the Balance bytes", MsgAreas, Patched(msg, 148 + 136, {0xFF, 0, 0x01}), "/messageAreas/2/bytes136to147",
       "ff0001"},
      {"a short last record", MsgAreas, Cut(msg, 200 * 148 - 1), "/bytesPastLastRecord/messageAreas",
       Json(std::string("0441726561") + std::string(2 * 142, '0'))},
      {"bytes past the last record", MsgAreas, longer, "/bytesPastLastRecord/messageAreas", "010203"},
      {"an empty file", MsgAreas, {}, "/messageAreas", Json::array()},
      {"file area bytes that no field names", FileAreas, Patched(files, 234 * 199 + 233, {9}),
       "/fileAreas/200/bytes222to233", "000000000000000000000009"},
      {"an event status without a name", Events, Patched(events, 19 * 29, {9}), "/events/30/status", 9},
      {"the eighth bit of the days", Events, Patched(events, 6, {0x81}), "/events/1/days", Json({"Sunday", "Bit7"})},
      {"event bytes that no field names", Events, Patched(events, 8, {5}), "/events/1/bytes8to18", "05"},
      {"a short system configuration", Config, Cut(config, 5), "/bytesPastLastRecord/systemConfiguration",
       "0000000000"},
      {"an empty system configuration", Config, {}, "/bytesPastLastRecord/systemConfiguration", ""},
      {"a second configuration record", Config, Patched(Cut(config, 2090), 2084, {1}),
       "/bytesPastLastRecord/systemConfiguration", "010000000000"},
      {"configuration bytes that no field names", Config, Patched(config, 1520, {1, 2, 3, 4}),
       "/systemConfiguration/bytes1520to1523", "01020304"},
      {"a negative colour", Config, Patched(config, 1553, {0xFF, 0xFF}), "/systemConfiguration/foreground", -1},
      {"a colour byte above 15", Config, Patched(config, 1559, {16}), "/systemConfiguration/entryFieldColour", 16},
      {"a switch of 255", Config, Patched(config, 1545, {255}), "/systemConfiguration/zModem", 255},
      {"control codes among the member flags", Config, Patched(config, 1639, {0, 7, 0x84}),
       "/systemConfiguration/memberFlagsA", Json(std::string("\0\a\xC3\xA4", 4) + std::string(5, '\0'))},
      {"the extra space", Config, Patched(config, 1684 + 2, {0xAB}), "/systemConfiguration/extraSpace", "0000ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Board board = BoardOf(c.file, c.bytes);
    const Json document = Json::parse(ExportDocument(board));
    EXPECT_EQ(document.value(Numbered(document, c.pointer), Json()), c.shown);
    EXPECT_EQ(RoundTrip(board), board);
  }
}

TEST(BoardDocument, AnyBytesUpToTheLargestFileComeBack) {
  std::mt19937 random(20261222);
  for (std::size_t size : {std::size_t{1}, std::size_t{18}, std::size_t{2083}, std::size_t{2084},
                           std::size_t{148 * 200 + 147}, MaxBoardFileSize}) {
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    for (FileIndex file : {Config, MsgAreas, FileAreas, Events}) {
      SCOPED_TRACE("file " + std::to_string(file) + ", " + std::to_string(size) + " bytes");
      const Board board = BoardOf(file, bytes);
      EXPECT_EQ(RoundTrip(board), board);
    }
  }
}

// The bytes of the file `file` that the document of `board`, edited at
// `pointer`, gives.
Bytes Edited(const Board& board, FileIndex file, const char* pointer, const Json& value) {
  Json document = Json::parse(ExportDocument(board));
  document[Numbered(document, pointer)] = value;
  const ImportedBoard imported = ImportDocument(document.dump());
  EXPECT_EQ(imported.problems, std::vector<std::string>{});
  return imported.board[file].value_or(Bytes{});
}

TEST(BoardDocument, AnEditedFieldChangesOnlyItsBytes) {
  const Board demo = DemoBoard();
  struct Case {
    FileIndex file;
    const char* pointer;
    Json value;
    std::size_t first, last;  // the field's bytes in the file
  };
  const Case cases[] = {
      {MsgAreas, "/messageAreas/10/areaName", "Renamed", 148 * 9, 148 * 9 + 40},
      {MsgAreas, "/messageAreas/1/mailType", "EMail", 41, 41},
      {MsgAreas, "/messageAreas/5/security2/flagsB", "X-X-X-X-", 148 * 4 + 118 + 3, 148 * 4 + 118 + 3},
      {MsgAreas, "/messageAreas/200/bytes136to147", "0102", 148 * 199 + 136, 148 * 199 + 147},
      {FileAreas, "/fileAreas/1/downloadSecurity/level", 4660, 204, 205},
      {Events, "/events/3/days", Json({"Saturday"}), 19 * 2 + 6, 19 * 2 + 6},
      {Events, "/events/3/time", -5, 19 * 2 + 1, 19 * 2 + 4},
      {Config, "/systemConfiguration/matrixNode/4", 1234, 1377 + 8, 1377 + 9},
      {Config, "/systemConfiguration/askSex", true, 1539, 1539},
      {Config, "/systemConfiguration/windowColour", "Light magenta", 1561, 1561},
      {Config, "/systemConfiguration/extraSpace", "00ff", 1684, 2083},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    const Bytes& before = *demo[c.file];
    const Bytes after = Edited(demo, c.file, c.pointer, c.value);
    ASSERT_EQ(after.size(), before.size());
    bool changed = false;
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] == after[i]) continue;
      changed = true;
      EXPECT_TRUE(i >= c.first && i <= c.last) << "byte " << i << " changed";
    }
    EXPECT_TRUE(changed);
  }
}

TEST(BoardDocument, ATextIsWrittenOverTheBytesKeptBesideIt) {
  // A name once longer, as an editor that shortens a text leaves it.
  const Bytes msg = Patched(build::MsgAreaFileBytes({{.areaName = "General"}}), 8, {'!', '!'});
  const Bytes after = Edited(BoardOf(MsgAreas, msg), MsgAreas, "/messageAreas/1/areaName", "Gen");
  Bytes expected = msg;
  expected[0] = 3;
  EXPECT_EQ(after, expected) << "the bytes past the new text stay as they were";
}

TEST(BoardDocument, Cp437LettersAreUnicodeInTheDocument) {
  const Bytes msg = build::MsgAreaFileBytes({{.areaName = "M\x84rchen \x9C 5"}});
  const std::string document = ExportDocument(BoardOf(MsgAreas, msg));
  EXPECT_NE(document.find("\"areaName\": \"M\xC3\xA4rchen \xC2\xA3 5\""), std::string::npos);
  EXPECT_EQ(RoundTrip(BoardOf(MsgAreas, msg))[MsgAreas], msg);
  EXPECT_EQ(Edited(BoardOf(MsgAreas, msg), MsgAreas, "/messageAreas/1/areaName", "\xC3\xA4")[1], 0x84);
}

// Each list holds the records in use under their numbers, and the record
// count of each file; the records left out are zero bytes.
TEST(BoardDocument, AListHoldsTheRecordsInUseUnderTheirNumbers) {
  std::vector<build::MsgAreaFields> areas(200);
  areas[2].areaName = "Three";
  areas[149].areaName = "Hundred and fifty";
  std::vector<build::EventFields> events(7);
  events[6].status = 2;
  const Board board = {std::nullopt, build::MsgAreaFileBytes(areas), build::FileAreaFileBytes({}),
                       build::EventFileBytes(events)};
  const Json document = Json::parse(ExportDocument(board));
  ASSERT_EQ(document["messageAreas"].size(), 2u);
  EXPECT_EQ(document["messageAreas"][0].begin().key(), "number") << "the number first";
  EXPECT_EQ(document["messageAreas"][0]["number"], 3);
  EXPECT_EQ(document["messageAreas"][0]["areaName"], "Three");
  EXPECT_EQ(document["messageAreas"][1]["number"], 150);
  EXPECT_EQ(document["fileAreas"], Json::array()) << "a file of no records";
  ASSERT_EQ(document["events"].size(), 1u);
  EXPECT_EQ(document["events"][0]["number"], 7);
  EXPECT_EQ(document["events"][0]["status"], "Disabled");
  EXPECT_EQ(document["recordCounts"], Json::parse(R"({"messageAreas": 200, "fileAreas": 0, "events": 7})"));
  EXPECT_EQ(RoundTrip(board), board);
}

// The files of a document whose lists were edited: an area added under its
// number, one removed, the records in another order.
TEST(BoardDocument, AreasAreAddedAndRemovedByTheirNumbers) {
  std::vector<build::MsgAreaFields> areas(200);
  areas[0].areaName = "One";
  areas[4].areaName = "Five";
  const Bytes before = build::MsgAreaFileBytes(areas);
  const Json document = Json::parse(ExportDocument(BoardOf(MsgAreas, before)));

  Json added = document;
  Json area = document["messageAreas"][0];
  area["number"] = 77;
  area["areaName"] = "Seventy-seven";
  added["messageAreas"].push_back(area);
  areas[76] = areas[0];
  areas[76].areaName = "Seventy-seven";
  const ImportedBoard withArea = ImportDocument(added.dump());
  EXPECT_EQ(withArea.problems, std::vector<std::string>{});
  EXPECT_EQ(withArea.board[MsgAreas], build::MsgAreaFileBytes(areas));

  Json removed = document;
  removed["messageAreas"].erase(0);
  areas[0] = {};
  areas[76] = {};
  const ImportedBoard withoutArea = ImportDocument(removed.dump());
  EXPECT_EQ(withoutArea.problems, std::vector<std::string>{});
  ASSERT_TRUE(withoutArea.board[MsgAreas]);
  EXPECT_EQ(withoutArea.board[MsgAreas]->size(), before.size()) << "the file keeps its record count";
  EXPECT_EQ(withoutArea.board[MsgAreas], build::MsgAreaFileBytes(areas));

  // Records in any order are taken; the export lists them by number again.
  Json reversed = document;
  std::reverse(reversed["messageAreas"].begin(), reversed["messageAreas"].end());
  const ImportedBoard fromReversed = ImportDocument(reversed.dump());
  EXPECT_EQ(fromReversed.problems, std::vector<std::string>{});
  EXPECT_EQ(fromReversed.board[MsgAreas], before);
}

TEST(BoardDocument, TheRecordCountGivesTheFileItsLength) {
  const Bytes events = build::EventFileBytes({{.status = 1, .time = 60}, {}, {}});
  Json document = Json::parse(ExportDocument(BoardOf(Events, events)));
  EXPECT_EQ(document["recordCounts"]["events"], 3);
  document["recordCounts"]["events"] = 30;
  const ImportedBoard longer = ImportDocument(document.dump());
  EXPECT_EQ(longer.problems, std::vector<std::string>{});
  Bytes expected = events;
  expected.resize(30 * 19, 0);
  EXPECT_EQ(longer.board[Events], expected);
  document["recordCounts"]["events"] = 1;
  EXPECT_EQ(ImportDocument(document.dump()).board[Events], Cut(events, 19));
}

// A document of the first format lists every record, numbered by its place
// in the list, and gives no record counts.
TEST(BoardDocument, ADocumentOfTheFirstFormatIsStillRead) {
  const std::string firstFormat = R"({
    "format": "qbbsconf 1",
    "events": [
      {"status": "Enabled", "time": 45, "errorLevel": 50, "days": ["Monday"], "forced": false},
      {"status": "Deleted", "time": 0, "errorLevel": 0, "days": [], "forced": false},
      {"status": "Disabled", "time": -1, "errorLevel": 1, "days": ["Sunday", "Bit7"], "forced": true}
    ],
    "bytesPastLastRecord": {"events": "0102"}
  })";
  const ImportedBoard imported = ImportDocument(firstFormat);
  EXPECT_EQ(imported.problems, std::vector<std::string>{});
  Bytes expected = build::EventFileBytes({{.status = 1, .time = 45, .errorLevel = 50, .days = 2, .forced = 0},
                                          {},
                                          {.status = 2, .time = -1, .errorLevel = 1, .days = 0x81, .forced = 1}});
  expected.insert(expected.end(), {1, 2});
  EXPECT_EQ(imported.board[Events], expected);
}

}  // namespace
}  // namespace qbbs

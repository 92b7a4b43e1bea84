// The schema of the document, checked with python3-jsonschema and with ajv:
// every document that export writes is valid, and each kind of edit that
// import refuses is refused by the schema too, with the same place and
// keyword under each validator.
#include "qbbsconf/document/document_schema.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "examples/generator/msg_area_file.h"
#include "qbbsconf/document/board_document.h"
#include "qbbsconf/document/document_export.h"
#include "qbbsconf/document/document_reader.h"
#include "tests/support/document_json.h"
#include "tests/support/schema_validators.h"

namespace qbbs {
namespace {

using test::Json;

namespace fs = std::filesystem;
using build::Bytes;
using test::SchemaValidator;

enum FileIndex : std::size_t { Config = 0, MsgAreas = 1, FileAreas = 2, Events = 3 };

class DocumentSchemaTest : public testing::TestWithParam<SchemaValidator> {
 protected:
  void SetUp() override {
    const std::string missing = test::ValidatorMissing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    folder_ = fs::temp_directory_path() / ("qbbs-schema-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "schema.json", std::ios::binary) << DocumentSchemaText();
  }
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // The validator's line for each document, in order.
  std::vector<std::string> Validate(const std::vector<std::string>& documents) {
    return test::Verdicts(GetParam(), folder_ / "schema.json", documents, folder_);
  }

  fs::path folder_;
};

Board DemoBoard() {
  return {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(), build::DemoEventFile()};
}

Board BoardOf(FileIndex index, const Bytes& bytes) {
  Board board;
  board[index] = bytes;
  return board;
}

Bytes Patched(Bytes bytes, std::size_t offset, std::initializer_list<std::uint8_t> patch) {
  std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

TEST_P(DocumentSchemaTest, EveryExportedDocumentIsValid) {
  std::vector<std::string> documents = {ExportDocument(DemoBoard())};
  // Random bytes of files of many lengths, up to the largest.
  std::mt19937 random(20261223);
  for (std::size_t size : {std::size_t{1}, std::size_t{19 * 3}, std::size_t{2083}, std::size_t{2084 + 7},
                           std::size_t{148 * 200 + 147}, MaxBoardFileSize}) {
    Board board;
    for (auto& file : board) {
      file = Bytes(size);
      for (auto& b : *file) b = static_cast<std::uint8_t>(random());
    }
    documents.push_back(ExportDocument(board));
  }
  // Damage the reports do not expect: codes and Booleans without names, a
  // length past the room, bytes after a text, a short file.
  const Bytes msg = build::DemoMsgAreaFile(), config = build::DemoConfigFile(), events = build::DemoEventFile();
  documents.push_back(ExportDocument(BoardOf(MsgAreas, Patched(msg, 41, {7, 9, 2, 3}))));
  documents.push_back(ExportDocument(BoardOf(MsgAreas, Patched(msg, 0, {200}))));
  documents.push_back(ExportDocument(BoardOf(MsgAreas, Patched(msg, 30, {'x', 0, 'y'}))));
  documents.push_back(ExportDocument(BoardOf(MsgAreas, Bytes(msg.begin(), msg.end() - 1))));
  documents.push_back(ExportDocument(BoardOf(Config, Bytes(config.begin(), config.begin() + 5))));
  documents.push_back(ExportDocument(BoardOf(Config, Patched(config, 1553, {0xFF, 0xFF, 16, 0}))));
  documents.push_back(ExportDocument(BoardOf(Events, Patched(events, 0, {9, 0, 0, 0, 0, 0, 0x81}))));
  EXPECT_EQ(Validate(documents), std::vector<std::string>(documents.size(), "valid"));
}

// Each edit is refused by import with status 2 and by the schema.
TEST_P(DocumentSchemaTest, EditsThatImportRefusesTheSchemaRefuses) {
  const std::string demo = ExportDocument(DemoBoard());
  struct Edit {
    const char* what;
    std::string from, to;
    std::string invalid;  // the validator's line
  };
  const std::vector<Edit> edits = {
      {"a text too long", "\"areaName\": \"Netmail\"", "\"areaName\": \"" + std::string(41, 'n') + "\"",
       "invalid: /messageAreas/0/areaName: maxLength"},
      {"an unknown code name", "\"mailType\": \"NetMail\"", "\"mailType\": \"Netmail\"",
       "invalid: /messageAreas/0/mailType: anyOf"},
      {"a number out of range", "\"number\": 200,", "\"number\": 201,", "invalid: /messageAreas/12/number: maximum"},
      {"an unknown member", "\"number\": 1,", "\"number\": 1, \"colour\": 3,",
       "invalid: /messageAreas/0: additionalProperties"},
      {"a missing member", "\"comPort\": 1,", "", "invalid: /systemConfiguration: required"},
  };
  std::vector<std::string> documents, expected;
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    std::string document = demo;
    const std::size_t at = document.find(edit.from);
    ASSERT_NE(at, std::string::npos);
    document.replace(at, edit.from.size(), edit.to);
    EXPECT_FALSE(ImportDocument(document).problems.empty()) << "import takes it";
    documents.push_back(document);
    expected.push_back(edit.invalid);
  }
  EXPECT_EQ(Validate(documents), expected);
}

// The members, ranges and names are those of the record layouts.
TEST(DocumentSchema, EachRecordsMembersAreThoseOfItsLayout) {
  const Json schema = test::DocumentSchema();
  const Json& area = schema["$defs"]["messageArea"];
  EXPECT_EQ(area["required"][0], "number");
  EXPECT_EQ(area["required"][1], "areaName");
  EXPECT_EQ(area["properties"]["number"]["maximum"], 200);
  EXPECT_EQ(area["properties"]["areaName"]["maxLength"], 40);
  EXPECT_TRUE(area["properties"]["areaName"]["description"].get<std::string>().ends_with(
      " The maildump report shows it as \"Message area name\"."));
  EXPECT_TRUE(schema["$defs"]["fileArea"]["properties"]["templateSecurity"]["properties"]["level"]["description"]
                  .get<std::string>()
                  .ends_with(" The filedump report shows it as \"File Templete Security\"."));
  EXPECT_EQ(area["properties"]["originLine"]["maxLength"], 58);
  EXPECT_EQ(area["properties"]["areaNameLength"]["minimum"], 41);
  EXPECT_EQ(area["properties"]["mailType"]["anyOf"][0]["enum"],
            Json::parse(R"(["Standard", "NetMail", "EMail", "EchoMail"])"));
  EXPECT_EQ(area["properties"]["maxMessages"]["maximum"], 65535);
  EXPECT_EQ(area["properties"]["bytes136to147"]["maxLength"], 24);
  EXPECT_EQ(area["properties"]["security4"]["properties"]["flagsD"]["pattern"], R"(^[X-]{8}$(?!\n))");
  EXPECT_EQ(schema["$defs"]["event"]["properties"]["number"]["maximum"], 30);
  EXPECT_EQ(schema["$defs"]["event"]["properties"]["days"]["anyOf"][0]["items"]["enum"].size(), 8u);
  const Json& config = schema["$defs"]["systemConfiguration"];
  EXPECT_FALSE(config["properties"].contains("number"));
  EXPECT_EQ(config["properties"]["comPort"]["minimum"], -32768);
  EXPECT_EQ(config["properties"]["matrixZone"]["minItems"], 11);
  EXPECT_EQ(config["properties"]["memberFlagsA"]["minLength"], 8);
  EXPECT_EQ(config["properties"]["extraSpace"]["maxLength"], 800);
  EXPECT_EQ(config["properties"]["foreground"]["anyOf"][0]["enum"][7], "Light grey");
  EXPECT_EQ(schema["properties"]["format"]["const"], "qbbsconf 2");
}

INSTANTIATE_TEST_SUITE_P(Validators, DocumentSchemaTest, testing::ValuesIn(test::SchemaValidators), test::TestNameOf);

}  // namespace
}  // namespace qbbs

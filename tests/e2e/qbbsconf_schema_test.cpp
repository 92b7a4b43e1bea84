// `qbbsconf schema` checked with two validators of draft 2020-12: Debian's
// python3-jsonschema and ajv in strict mode. Every document that export
// writes, of whatever board, passes each; each edit that import refuses,
// each refuses too; ajv compiles the schema without a word.
#include <cstdlib>
#include <filesystem>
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
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/schema_validators.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using build::Bytes;

class QbbsconfSchemaTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    const RunResult r = Qbbsconf({"schema"});
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.errors, "");
    schema_ = NewFolder("schema") / "qbbsconf.schema.json";
    WriteBytes(schema_, r.output);
  }

  // The document of the files in `files` (name, bytes), from a folder of its own.
  std::string Export(const std::vector<build::BoardFile>& files, const std::string& name) {
    const fs::path folder = NewFolder("board-" + name);
    for (const build::BoardFile& file : files) Put(folder / file.name, file.bytes);
    const RunResult r = Qbbsconf({"export", folder.string()});
    EXPECT_EQ(r.status, 0) << name << ": " << r.errors;
    return r.output;
  }

  fs::path schema_;
};

// The same checks under each validator.
class SchemaValidatorTest : public QbbsconfSchemaTest, public testing::WithParamInterface<SchemaValidator> {
 protected:
  void SetUp() override {
    const std::string missing = ValidatorMissing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    QbbsconfSchemaTest::SetUp();
  }

  // The validator's verdict on each document, in order.
  std::vector<std::string> Verdicts(const std::vector<std::string>& documents) {
    return test::Verdicts(GetParam(), schema_, documents, NewFolder("validation"));
  }
};

Bytes RandomBytes(std::mt19937& random, std::size_t count) {
  Bytes bytes(count);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// A file of `records` records of `size` bytes, each all zero or random, and
// up to a record's worth of bytes after them.
Bytes RandomFile(std::mt19937& random, std::size_t records, std::size_t size) {
  Bytes file;
  const std::size_t count = random() % (records + 3);
  for (std::size_t i = 0; i < count; ++i) {
    const Bytes record = random() % 2 ? RandomBytes(random, size) : Bytes(size, 0);
    file.insert(file.end(), record.begin(), record.end());
  }
  const Bytes tail = RandomBytes(random, random() % 3 == 0 ? random() % size : 0);
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

Bytes Patched(Bytes bytes, std::size_t offset, std::initializer_list<std::uint8_t> patch) {
  std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

TEST_P(SchemaValidatorTest, EveryExportedDocumentIsValid) {
  std::vector<std::string> documents = {Export(build::DemoBoardFiles(), "demo")};

  // Damaged and short files, built from field values.
  const Bytes msg = build::MsgAreaFileBytes(
      {{.areaName = "Mail", .mailType = 7, .combined = 2, .aliases = 3, .balance = 0xFF, .areaNameLength = 200},
       {.areaName = "Second", .messageStatus = 9, .originLineLength = 59}});
  Bytes msgWithTail = msg;
  msgWithTail.insert(msgWithTail.end(), {1, 2, 3});
  const Bytes events =
      build::EventFileBytes({{.status = 9, .time = -1, .errorLevel = 255, .days = 0x81, .forced = 2, .filler = 5}});
  const Bytes files = build::FileAreaFileBytes({{.areaName = "Files", .allowUploads = 2, .filler = 9}});
  const Bytes config = build::ConfigRecordBytes({.sysopName = "Sysop", .foreground = 99, .filler = 0xAA});
  const std::vector<std::vector<build::BoardFile>> damaged = {
      {{"MSGCFG.DAT", msgWithTail}, {"EVENTCFG.DAT", events}, {"FILECFG.DAT", files}, {"QUICKCFG.DAT", config}},
      {{"MSGCFG.DAT", Bytes(msg.begin(), msg.end() - 1)}, {"QUICKCFG.DAT", Bytes(config.begin(), config.begin() + 5)}},
      {{"MSGCFG.DAT", {}}, {"EVENTCFG.DAT", Patched(events, 0, {0})}, {"QUICKCFG.DAT", {}}},
      {{"FILECFG.DAT", Bytes(234 * 201, 0)}},
  };
  for (std::size_t i = 0; i < damaged.size(); ++i)
    documents.push_back(Export(damaged[i], "damaged" + std::to_string(i)));

  std::mt19937 random(2750);
  for (int board = 0; board < 12; ++board) {
    std::vector<build::BoardFile> files;
    if (random() % 4) files.push_back({"QUICKCFG.DAT", RandomBytes(random, 2084 + random() % 3 * 7 - 7)});
    if (random() % 4) files.push_back({"MSGCFG.DAT", RandomFile(random, 200, 148)});
    if (random() % 4) files.push_back({"FILECFG.DAT", RandomFile(random, 200, 234)});
    if (random() % 4 || files.empty()) files.push_back({"EVENTCFG.DAT", RandomFile(random, 30, 19)});
    documents.push_back(Export(files, "random" + std::to_string(board)));
  }

  const std::vector<std::string> verdicts = Verdicts(documents);
  ASSERT_EQ(verdicts.size(), documents.size());
  for (std::size_t i = 0; i < verdicts.size(); ++i) EXPECT_EQ(verdicts[i], "valid") << "document " << i;
}

// A change to the demo board's document: `value` put at `pointer`, or the
// member there removed when `value` is absent.
struct Edit {
  const char* what;
  const char* pointer;
  std::optional<Json> value;
};

TEST_P(SchemaValidatorTest, WhatImportRefusesTheSchemaRefuses) {
  const std::string demo = Export(build::DemoBoardFiles(), "demo");
  const Edit edits[] = {
      {"a text too long", "/messageAreas/0/areaName", std::string(41, 'x')},
      {"a text of a character outside code page 437", "/fileAreas/0/areaName", "Euro \xE2\x82\xAC"},
      {"stored characters not eight", "/systemConfiguration/memberFlagsA", "XX"},
      {"an unknown code name", "/messageAreas/0/mailType", "FidoNet"},
      {"an unknown colour", "/systemConfiguration/foreground", "Purple"},
      {"an unknown day", "/events/0/days", Json::array({"Monday", "Funday"})},
      {"a flag set of other characters", "/fileAreas/0/downloadSecurity/flagsA", "XXXXXXX+"},
      {"a flag set and a line end", "/fileAreas/0/downloadSecurity/flagsA", "XXXXXXXX\n"},
      {"a number out of range", "/systemConfiguration/comPort", 40000},
      {"a level below zero", "/messageAreas/0/security1/level", -1},
      {"a record number past the list's room", "/events/0/number", 31},
      {"a record count past the file's room", "/recordCounts/messageAreas", 201},
      {"a Boolean byte as a text", "/fileAreas/0/allowUploads", "yes"},
      {"too few matrix addresses", "/systemConfiguration/matrixZone", Json::array({1, 2})},
      {"kept bytes of an odd digit count", "/systemConfiguration/extraSpace", "abc"},
      {"kept bytes past their room", "/events/0/bytes8to18", std::string(24, '0')},
      {"kept bytes and a line end", "/systemConfiguration/extraSpace", "00\n"},
      {"an unknown member of a record", "/fileAreas/0/colour", 1},
      {"an unknown member of the document", "/comment", "made by hand"},
      {"an unknown member of a security block", "/messageAreas/0/security2/flagsE", "--------"},
      {"a missing field", "/systemConfiguration/sysopName", std::nullopt},
      {"a missing record number", "/messageAreas/0/number", std::nullopt},
      {"a missing format", "/format", std::nullopt},
      {"a missing record count", "/recordCounts/events", std::nullopt},
      {"another format", "/format", "qbbsconf 3"},
  };
  std::vector<std::string> documents;
  for (const Edit& edit : edits) {
    Json document = Json::parse(demo);
    const Json::json_pointer pointer(edit.pointer);
    ASSERT_TRUE(edit.value || document.contains(pointer)) << edit.what;
    if (edit.value) {
      document[pointer] = *edit.value;
    } else {
      document[pointer.parent_pointer()].erase(pointer.back());
    }
    documents.push_back(document.dump(2));
  }

  const std::vector<std::string> verdicts = Verdicts(documents);
  ASSERT_EQ(verdicts.size(), documents.size());
  const fs::path folder = NewFolder("imported");
  for (std::size_t i = 0; i < documents.size(); ++i) {
    SCOPED_TRACE(edits[i].what);
    EXPECT_EQ(verdicts[i].rfind("invalid: ", 0), 0u) << verdicts[i];
    const fs::path file = NewFolder("edit" + std::to_string(i)) / "board.json";
    WriteBytes(file, documents[i]);
    const RunResult r = Qbbsconf({"import", file.string(), folder.string()});
    EXPECT_EQ(r.status, 2) << r.errors;
    EXPECT_NE(r.errors, "");
    EXPECT_TRUE(fs::is_empty(folder)) << "nothing written";
  }
}

TEST_F(QbbsconfSchemaTest, TheSchemaIsTheSameOnEveryRunAndTakesNoOperand) {
  const RunResult again = Qbbsconf({"schema"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.output, ReadBytes(schema_));
  const Json schema = Json::parse(again.output);
  EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
  EXPECT_FALSE(schema.contains("$id"));

  const RunResult extra = Qbbsconf({"schema", "more"});
  EXPECT_EQ(extra.status, 2);
  EXPECT_EQ(extra.output, "");
}

// ajv in strict mode refuses a schema that requires a member it does not
// define beside `required`, and warns of a length or a member count without
// the type it applies to; the schema gives it no cause for either.
TEST_F(QbbsconfSchemaTest, AjvCompilesTheSchemaStrictWithoutAWord) {
  const std::string missing = ValidatorMissing(SchemaValidator::Ajv);
  if (!missing.empty()) GTEST_SKIP() << missing;
  const AjvCompiled compiled = AjvCompile(schema_, NewFolder("ajv"));
  EXPECT_EQ(compiled.status, 0);
  EXPECT_EQ(compiled.errors, "");
  EXPECT_EQ(compiled.output, "schema " + schema_.string() + " is valid\n");
}

INSTANTIATE_TEST_SUITE_P(Validators, SchemaValidatorTest, testing::ValuesIn(SchemaValidators), TestNameOf);

}  // namespace
}  // namespace qbbs::test

// The two validators that check qbbsconf's schema, both of draft 2020-12:
// Debian's python3-jsonschema, and ajv (ajv-cli 5 with ajv 8, from npm) in
// strict mode. Each is run once over a whole batch of documents.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace qbbs::test {

enum class SchemaValidator { Jsonschema, Ajv };

inline constexpr SchemaValidator SchemaValidators[] = {SchemaValidator::Jsonschema, SchemaValidator::Ajv};

// "python3-jsonschema", "ajv".
std::string_view NameOf(SchemaValidator validator);
// The validator's name in GoogleTest's messages.
void PrintTo(SchemaValidator validator, std::ostream* out);

// "Jsonschema", "Ajv": the name of a test run under `info.param`.
std::string TestNameOf(const testing::TestParamInfo<SchemaValidator>& info);

// Why `validator` cannot be run here; empty when it can.
std::string ValidatorMissing(SchemaValidator validator);

// The validator's verdict on each of `documents`, in order: "valid", or
// "invalid: /PLACE: KEYWORD" for the error that decided it (the
// keyword that refused the value: "anyOf" for one that fits no branch of
// it). The documents and the validator's output are written into a folder
// of the validator's own in `folder`, emptied first. A run that gives no
// verdict for every document adds a failure.
std::vector<std::string> Verdicts(SchemaValidator validator, const std::filesystem::path& schema,
                                  const std::vector<std::string>& documents, const std::filesystem::path& folder);

// What `ajv compile --spec=draft2020 --strict=true` writes of `schema`, its
// standard output and then its standard error, and its exit status.
struct AjvCompiled {
  std::string output;
  std::string errors;
  int status = -1;
};
AjvCompiled AjvCompile(const std::filesystem::path& schema, const std::filesystem::path& folder);

}  // namespace qbbs::test

#include "tests/support/schema_validators.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <nlohmann/json.hpp>

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The exit status of a shell command, or -1 when it did not end by itself.
int Status(const std::string& command) {
  const int status = std::system(command.c_str());
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

bool OnPath(const std::string& tool) { return Status("command -v " + tool + " >/dev/null 2>&1") == 0; }

// ajv writes "FILE valid" on its standard output for each valid document,
// and "FILE invalid" then the errors as one JSON line on its standard error.
std::vector<std::string> AjvVerdicts(const fs::path& schema, const std::vector<fs::path>& files,
                                     const fs::path& folder) {
  const fs::path valid = folder / "ajv-valid", invalid = folder / "ajv-invalid";
  const std::string command = "ajv validate --spec=draft2020 --strict=true --errors=line -s " + Quoted(schema) +
                              " -d " + Quoted(folder / "document*.json") + " >" + Quoted(valid) + " 2>" +
                              Quoted(invalid);
  const int status = Status(command);
  EXPECT_TRUE(status == 0 || status == 1) << command << " ended with " << status << ":\n" << ReadText(invalid);
  std::map<std::string, std::string> verdicts;
  for (const std::string& line : LinesOf(ReadText(valid))) {
    if (line.ends_with(" valid")) verdicts[line.substr(0, line.size() - 6)] = "valid";
  }
  const std::vector<std::string> lines = LinesOf(ReadText(invalid));
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (!lines[i].ends_with(" invalid")) continue;
    const nlohmann::json errors = nlohmann::json::parse(lines[i + 1], nullptr, false);
    if (!errors.is_array() || errors.empty()) continue;
    // ajv lists an anyOf's own error after those of its branches.
    const nlohmann::json& last = errors.back();
    const std::string place = last.value("instancePath", "");
    verdicts[lines[i].substr(0, lines[i].size() - 8)] =
        "invalid: " + (place.empty() ? "/" : place) + ": " + last.value("keyword", "");
  }
  std::vector<std::string> ordered;
  for (const fs::path& file : files) {
    const auto found = verdicts.find(file.string());
    if (found == verdicts.end()) {
      ADD_FAILURE() << "ajv gave no verdict on " << file.string() << ":\n" << ReadText(invalid);
      return {};
    }
    ordered.push_back(found->second);
  }
  return ordered;
}

std::vector<std::string> JsonschemaVerdicts(const fs::path& schema, const std::vector<fs::path>& files,
                                            const fs::path& folder) {
  const fs::path out = folder / "jsonschema-verdicts", errors = folder / "jsonschema-errors";
  std::string command = "python3 ";
  command.append(Quoted(fs::path(QBBS_SOURCE_DIR) / "tests/support/validate_documents.py"));
  command.append(" ").append(Quoted(schema));
  for (const fs::path& file : files) command.append(" ").append(Quoted(file));
  command.append(" >" + Quoted(out) + " 2>" + Quoted(errors));
  EXPECT_EQ(Status(command), 0) << ReadText(errors);
  std::vector<std::string> verdicts = LinesOf(ReadText(out));
  EXPECT_EQ(verdicts.size(), files.size()) << ReadText(errors);
  return verdicts;
}

}  // namespace

std::string_view NameOf(SchemaValidator validator) {
  return validator == SchemaValidator::Ajv ? "ajv" : "python3-jsonschema";
}

void PrintTo(SchemaValidator validator, std::ostream* out) { *out << NameOf(validator); }

std::string TestNameOf(const testing::TestParamInfo<SchemaValidator>& info) {
  return info.param == SchemaValidator::Ajv ? "Ajv" : "Jsonschema";
}

std::string ValidatorMissing(SchemaValidator validator) {
#ifdef _WIN32
  constexpr bool windows = true;
#else
  constexpr bool windows = false;
#endif
  if (windows) return "the schema's validators are not run from the Windows build";
  if (validator == SchemaValidator::Ajv) {
    if (!OnPath("ajv")) return "ajv is not on the PATH (apt-get install npm, then npm install -g ajv-cli@5 ajv@8)";
    if (!OnPath("node")) return "ajv is on the PATH but node is not";
    return "";
  }
  if (!OnPath("python3")) return "python3 is not installed";
  if (Status("python3 -c 'import jsonschema' >/dev/null 2>&1") != 0) {
    return "python3 has no jsonschema (package python3-jsonschema)";
  }
  return "";
}

std::vector<std::string> Verdicts(SchemaValidator validator, const fs::path& schema,
                                  const std::vector<std::string>& documents, const fs::path& folder) {
  // A folder of the validator's own, emptied: ajv reads every document in it.
  const fs::path own = folder / NameOf(validator);
  fs::remove_all(own);
  fs::create_directories(own);
  std::vector<fs::path> files;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    files.push_back(own / ("document" + std::to_string(i) + ".json"));
    std::ofstream(files.back(), std::ios::binary) << documents[i];
  }
  return validator == SchemaValidator::Ajv ? AjvVerdicts(schema, files, own) : JsonschemaVerdicts(schema, files, own);
}

AjvCompiled AjvCompile(const fs::path& schema, const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path out = folder / "ajv-compile-output", errors = folder / "ajv-compile-errors";
  AjvCompiled compiled;
  compiled.status = Status("ajv compile --spec=draft2020 --strict=true -s " + Quoted(schema) + " >" + Quoted(out) +
                           " 2>" + Quoted(errors));
  compiled.output = ReadText(out);
  compiled.errors = ReadText(errors);
  return compiled;
}

}  // namespace qbbs::test

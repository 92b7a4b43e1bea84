#include "qbbsconf/document/document_schema.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "qbbsconf/document/cp437.h"
#include "qbbsconf/document/document_members.h"
#include "qbbsconf/document/document_shape.h"

namespace qbbs {
namespace {

using Form = DocumentMember::Form;

std::string Escaped(char32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(c));
  return text;
}

// A pattern that matches a text of the characters of code page 437 only.
std::string Cp437Pattern() {
  std::vector<char32_t> characters;
  for (int byte = 0; byte < 256; ++byte) {
    characters.push_back(cp437::CharacterOf(static_cast<std::uint8_t>(byte)));
  }
  std::sort(characters.begin(), characters.end());
  std::string pattern = "^[";
  for (std::size_t first = 0; first < characters.size();) {
    std::size_t last = first;
    while (last + 1 < characters.size() && characters[last + 1] == characters[last] + 1) ++last;
    pattern += Escaped(characters[first]);
    if (last > first + 1) pattern += '-';
    if (last > first) pattern += Escaped(characters[last]);
    first = last + 1;
  }
  return pattern + "]*$";
}

constexpr const char* Cp437Text = "#/$defs/cp437Text";

// The end of a pattern: Python's `$` also matches before a last line end,
// the look-ahead keeps it to the end of the text, as ECMA-262's `$` is.
constexpr const char* TextEnd = "$(?!\\n)";

Json IntegerSchema(long long min, long long max) { return {{"type", "integer"}, {"minimum", min}, {"maximum", max}}; }

Json NamesOf(const std::vector<std::string>& names) {
  Json list = Json::array();
  for (const std::string& name : names) list.push_back(name);
  return list;
}

Json SchemaOf(const DocumentMember& m);

Json ObjectSchema(const std::vector<DocumentMember>& members) {
  Json properties = Json::object();
  Json required = Json::array();
  for (const DocumentMember& member : members) {
    properties[member.name] = SchemaOf(member);
    if (member.required) required.push_back(member.name);
  }
  Json schema = {{"type", "object"}, {"properties", std::move(properties)}};
  if (!required.empty()) schema["required"] = std::move(required);
  schema["additionalProperties"] = false;
  return schema;
}

// The value's own form, without its description.
Json FormSchema(const DocumentMember& m) {
  switch (m.form) {
    case Form::Format:
      return {{"const", m.text}};
    case Form::Integer:
      return IntegerSchema(m.min, m.max);
    case Form::Boolean:
      return {{"anyOf", {{{"type", "boolean"}}, IntegerSchema(m.min, m.max)}}};
    case Form::Code:
      return {{"anyOf", {{{"enum", NamesOf(m.names)}}, IntegerSchema(m.min, m.max)}}};
    case Form::Days:
      return {{"anyOf", {{{"type", "array"}, {"items", {{"enum", NamesOf(m.names)}}}}, IntegerSchema(m.min, m.max)}}};
    case Form::Flags:
      return {{"type", "string"}, {"pattern", std::string("^[X-]{8}") + TextEnd}};
    case Form::Text:
      return {{"type", "string"}, {"$ref", Cp437Text}, {"maxLength", m.size}};
    case Form::Characters:
      return {{"type", "string"}, {"$ref", Cp437Text}, {"minLength", m.size}, {"maxLength", m.size}};
    case Form::Hex:
      return {
          {"type", "string"}, {"maxLength", 2 * m.size}, {"pattern", std::string("^(?:[0-9A-Fa-f]{2})*") + TextEnd}};
    case Form::List:
      return {{"type", "array"}, {"minItems", m.size}, {"maxItems", m.size}, {"items", FormSchema(m.members[0])}};
    case Form::Object:
      if (!m.record.empty()) return {{"$ref", "#/$defs/" + m.record}};
      return ObjectSchema(m.members);
    case Form::Records:
      return {{"type", "array"}, {"maxItems", m.size}, {"items", {{"$ref", "#/$defs/" + m.record}}}};
  }
  return Json::object();
}

Json SchemaOf(const DocumentMember& m) {
  Json schema = {{"description", DescriptionOf(m)}};
  schema.update(FormSchema(m));
  return schema;
}

}  // namespace

Json DocumentSchema() {
  const std::vector<DocumentMember> members = DocumentMembers();
  Json schema = {
      {"$schema", "https://json-schema.org/draft/2020-12/schema"},
      {"title", "qbbsconf document"},
      {"description",
       "The configuration files of a QuickBBS 2.75 board as qbbsconf export writes them and qbbsconf import "
       "reads them (qbbsconf(5))."},
  };
  schema.update(ObjectSchema(members));

  // Each list needs its file's record count. A member that `required` names
  // is defined beside it, as a strict validator asks; `true` adds nothing to
  // what the document's own properties say of it.
  Json dependent = Json::object();
  Json described = Json::array();
  for (const DocumentMember& member : members) {
    if (member.form == Form::Records) {
      const Json counted = {{"type", "object"}, {"required", {member.name}}, {"properties", {{member.name, true}}}};
      dependent[member.name] = {{"required", {RecordCountsMember}}, {"properties", {{RecordCountsMember, counted}}}};
    }
    if (member.form == Form::Records || member.name == BoardFileKinds[SystemConfigFile.position].section) {
      described.push_back({{"required", {member.name}}, {"properties", {{member.name, true}}}});
    } else if (member.form == Form::Object) {
      const Json notEmpty = {{"type", "object"}, {"minProperties", 1}};
      described.push_back({{"required", {member.name}}, {"properties", {{member.name, notEmpty}}}});
    }
  }
  schema["dependentSchemas"] = std::move(dependent);
  // A document describes at least one file.
  schema["anyOf"] = std::move(described);
  // Each file's record, then the text form the record fields share.
  Json definitions = Json::object();
  for (const DocumentMember& member : members) {
    if (member.record.empty()) continue;
    Json record = {{"description", member.recordAbout}};
    record.update(ObjectSchema(member.members));
    definitions[member.record] = std::move(record);
  }
  definitions["cp437Text"] = {
      {"description", "A text of the characters of code page 437."}, {"type", "string"}, {"pattern", Cp437Pattern()}};
  schema["$defs"] = std::move(definitions);
  return schema;
}

std::string DocumentSchemaText() { return DocumentSchema().dump(2) + "\n"; }

}  // namespace qbbs

#include "qbbsconf/document/document_schema.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "qbbsconf/document/cp437.h"
#include "qbbsconf/document/document_members.h"
#include "qbbsconf/document/document_shape.h"
#include "qbbsconf/document/document_writer.h"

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

// The members of an integer's schema, within the open object.
void IntegerMembers(DocumentWriter& out, long long min, long long max) {
  out.Name("type");
  out.Text("integer");
  out.Name("minimum");
  out.Integer(min);
  out.Name("maximum");
  out.Integer(max);
}

void IntegerSchema(DocumentWriter& out, long long min, long long max) {
  out.OpenObject();
  IntegerMembers(out, min, max);
  out.Close();
}

void Names(DocumentWriter& out, const std::vector<std::string>& names) {
  out.OpenList(true);
  for (const std::string& name : names) out.Text(name);
  out.Close();
}

// {"required": [name], "properties": {name: true}}, or with `notEmpty` the
// member an object of at least one member.
void Requiring(DocumentWriter& out, std::string_view name, bool notEmpty = false) {
  out.OpenObject();
  out.Name("required");
  out.OpenList(true);
  out.Text(name);
  out.Close();
  out.Name("properties");
  out.OpenObject();
  out.Name(name);
  if (notEmpty) {
    out.OpenObject();
    out.Name("type");
    out.Text("object");
    out.Name("minProperties");
    out.Integer(1);
    out.Close();
  } else {
    out.Boolean(true);
  }
  out.Close();
  out.Close();
}

void Schema(DocumentWriter& out, const DocumentMember& m);

// The members of an object's schema, within the open object.
void ObjectMembers(DocumentWriter& out, const std::vector<DocumentMember>& members) {
  out.Name("type");
  out.Text("object");
  out.Name("properties");
  out.OpenObject();
  for (const DocumentMember& member : members) {
    out.Name(member.name);
    Schema(out, member);
  }
  out.Close();
  if (std::any_of(members.begin(), members.end(), [](const DocumentMember& member) { return member.required; })) {
    out.Name("required");
    out.OpenList(true);
    for (const DocumentMember& member : members) {
      if (member.required) out.Text(member.name);
    }
    out.Close();
  }
  out.Name("additionalProperties");
  out.Boolean(false);
}

// A text's schema members: a string of code page 437 of `min` to `max`
// characters.
void Cp437Members(DocumentWriter& out, std::optional<long long> min, long long max) {
  out.Name("type");
  out.Text("string");
  out.Name("$ref");
  out.Text(Cp437Text);
  if (min) {
    out.Name("minLength");
    out.Integer(*min);
  }
  out.Name("maxLength");
  out.Integer(max);
}

// The members of the value's own form, within the open object.
void FormMembers(DocumentWriter& out, const DocumentMember& m) {
  const auto size = static_cast<long long>(m.size);
  const auto anyOf = [&](const std::function<void()>& first) {
    out.Name("anyOf");
    out.OpenList();
    out.OpenObject();
    first();
    out.Close();
    IntegerSchema(out, m.min, m.max);
    out.Close();
  };
  switch (m.form) {
    case Form::Format:
      out.Name("const");
      out.Text(m.text);
      return;
    case Form::Integer:
      return IntegerMembers(out, m.min, m.max);
    case Form::Boolean:
      return anyOf([&] {
        out.Name("type");
        out.Text("boolean");
      });
    case Form::Code:
      return anyOf([&] {
        out.Name("enum");
        Names(out, m.names);
      });
    case Form::Days:
      return anyOf([&] {
        out.Name("type");
        out.Text("array");
        out.Name("items");
        out.OpenObject();
        out.Name("enum");
        Names(out, m.names);
        out.Close();
      });
    case Form::Flags:
      out.Name("type");
      out.Text("string");
      out.Name("pattern");
      out.Text(std::string("^[X-]{8}") + TextEnd);
      return;
    case Form::Text:
      return Cp437Members(out, std::nullopt, size);
    case Form::Characters:
      return Cp437Members(out, size, size);
    case Form::Hex:
      out.Name("type");
      out.Text("string");
      out.Name("maxLength");
      out.Integer(2 * size);
      out.Name("pattern");
      out.Text(std::string("^(?:[0-9A-Fa-f]{2})*") + TextEnd);
      return;
    case Form::List:
      out.Name("type");
      out.Text("array");
      out.Name("minItems");
      out.Integer(size);
      out.Name("maxItems");
      out.Integer(size);
      out.Name("items");
      out.OpenObject();
      FormMembers(out, m.members[0]);
      out.Close();
      return;
    case Form::Object:
      if (m.record.empty()) return ObjectMembers(out, m.members);
      out.Name("$ref");
      out.Text("#/$defs/" + m.record);
      return;
    case Form::Records:
      out.Name("type");
      out.Text("array");
      out.Name("maxItems");
      out.Integer(size);
      out.Name("items");
      out.OpenObject();
      out.Name("$ref");
      out.Text("#/$defs/" + m.record);
      out.Close();
      return;
  }
}

void Schema(DocumentWriter& out, const DocumentMember& m) {
  out.OpenObject();
  out.Name("description");
  out.Text(DescriptionOf(m));
  FormMembers(out, m);
  out.Close();
}

}  // namespace

std::string DocumentSchemaText() {
  std::string text;
  DocumentWriter out([&](std::string_view piece) {
    text.append(piece);
    return true;
  });
  const std::vector<DocumentMember> members = DocumentMembers();
  out.OpenObject();
  out.Name("$schema");
  out.Text("https://json-schema.org/draft/2020-12/schema");
  out.Name("title");
  out.Text("qbbsconf document");
  out.Name("description");
  out.Text(
      "The configuration files of a QuickBBS 2.75 board as qbbsconf export writes them and qbbsconf import "
      "reads them (qbbsconf(5)).");
  ObjectMembers(out, members);

  // Each list needs its file's record count. A member that `required` names
  // is defined beside it, as a strict validator asks; `true` adds nothing to
  // what the document's own properties say of it.
  out.Name("dependentSchemas");
  out.OpenObject();
  for (const DocumentMember& member : members) {
    if (member.form != Form::Records) continue;
    out.Name(member.name);
    out.OpenObject();
    out.Name("required");
    out.OpenList(true);
    out.Text(RecordCountsMember);
    out.Close();
    out.Name("properties");
    out.OpenObject();
    out.Name(RecordCountsMember);
    out.OpenObject();
    out.Name("type");
    out.Text("object");
    out.Name("required");
    out.OpenList(true);
    out.Text(member.name);
    out.Close();
    out.Name("properties");
    out.OpenObject(true);
    out.Name(member.name);
    out.Boolean(true);
    out.Close();
    out.Close();
    out.Close();
    out.Close();
  }
  out.Close();
  // A document describes at least one file.
  out.Name("anyOf");
  out.OpenList();
  for (const DocumentMember& member : members) {
    if (member.form == Form::Records || member.name == BoardFileKinds[SystemConfigFile.position].section) {
      Requiring(out, member.name);
    } else if (member.form == Form::Object) {
      Requiring(out, member.name, true);
    }
  }
  out.Close();
  // Each file's record, then the text form the record fields share.
  out.Name("$defs");
  out.OpenObject();
  for (const DocumentMember& member : members) {
    if (member.record.empty()) continue;
    out.Name(member.record);
    out.OpenObject();
    out.Name("description");
    out.Text(member.recordAbout);
    ObjectMembers(out, member.members);
    out.Close();
  }
  out.Name("cp437Text");
  out.OpenObject();
  out.Name("description");
  out.Text("A text of the characters of code page 437.");
  out.Name("type");
  out.Text("string");
  out.Name("pattern");
  out.Text(Cp437Pattern());
  out.Close();
  out.Close();
  out.Close();
  out.Finish();
  return text;
}

}  // namespace qbbs

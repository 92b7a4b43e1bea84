/*
 * Builds the schema by running each record's own Layout over a SchemaBuilder, which notes the type
 * of every field it is handed instead of reading or writing bytes. DocumentSchema visits the files
 * through ForEachFile, stores one RecordSchema per file under $defs and lets the top-level members
 * refer to it. Inside a record, Field picks a Put overload by the field's C++ type, and Put passes
 * a finished schema to Add, which files it in layout order. The builder's running offset names the
 * gaps between fields, so fields and gaps must arrive in stored order.
 */
#include "qbbsconf/document_schema.h"

#include <cctype>
#include <limits>
#include <string_view>
#include <type_traits>

#include "board/code_tables.h"
#include "board/field_meaning.h"
#include "board/record_layout.h"
#include "board/report_labels.h"
#include "qbbsconf/document_shape.h"

namespace qbbs {
namespace {

std::string Range(long long min, long long max) { return std::to_string(min) + " to " + std::to_string(max); }

Json IntegerSchema(long long min, long long max) {
  return {{"type", "integer"}, {"minimum", min}, {"maximum", max}};
}

// Two digits stand for a byte, so 4 bytes give a maxLength of 8. The pattern takes whole pairs and
// also the empty string, which is what remains when all bytes are zero and trailing zeros are left
// out.
Json HexSchema(std::size_t bytes) {
  return {{"type", "string"}, {"pattern", "^([0-9a-fA-F]{2})*$"}, {"maxLength", 2 * bytes}};
}

std::string NameList(std::span<const std::string_view> names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with " or " and the earlier ones with a comma: three names give "A,
    // B or C", two give "A or B", and a single one stands alone.
    if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
    list += CodeName(names[i]);
  }
  return list;
}

// The schema of a stored integer of the range min to max with `meaning`.
Json ValueSchema(const Meaning& meaning, long long min, long long max) {
  switch (meaning.kind) {
    case Meaning::Kind::Boolean:
      return {{"description", "true or false; another stored byte as its number, " + Range(min, max) + "."},
              {"anyOf", {{{"type", "boolean"}}, IntegerSchema(min, max)}}};
    case Meaning::Kind::Code: {
      // A code is the position of its text in codeTexts, so the order of the table matters: with
      // three texts the description says "codes 0 to 2". The number form beside the names keeps
      // codes without a name expressible.
      Json names = Json::array();
      for (std::string_view text : meaning.codeTexts) names.push_back(std::string(CodeName(text)));
      return {{"description", NameList(meaning.codeTexts) + " (codes 0 to " +
                                  std::to_string(meaning.codeTexts.size() - 1) +
                                  " in order); another code as its number, " + Range(min, max) + "."},
              {"anyOf", {{{"enum", names}}, IntegerSchema(min, max)}}};
    }
    case Meaning::Kind::Days: {
      // The range is not used here: a set of days has no number form, and each bit, the eighth
      // included, has a name in DayNames.
      Json names = Json::array();
      for (std::string_view day : DayNames) names.push_back(std::string(day));
      return {{"description", "A list of the names of the days whose bits are set: " + NameList(DayNames) +
                                  " (bits 0 to 7; the eighth bit, Bit7, names no day)."},
              {"type", "array"},
              {"items", {{"enum", names}}}};
    }
    case Meaning::Kind::Flags:
      return {{"description", "Eight flags, 1 to 8 from the left, each X (set) or - (clear)."},
              {"type", "string"},
              {"pattern", "^[X-]{8}$"}};
    case Meaning::Kind::Plain:
      // Leaves the switch for the plain integer schema below, which the other kinds never reach.
      break;
  }
  Json schema = IntegerSchema(min, max);
  schema["description"] = "A whole number from " + Range(min, max) + ".";
  return schema;
}

template <class T>
Json IntegerOf(const Meaning& meaning) {
  // The limits of the stored type are the range: std::uint8_t gives 0 to 255 and std::int16_t
  // gives -32768 to 32767. Both limits must fit in a long long.
  return ValueSchema(meaning, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

// Lists a layout's members in an object schema: its properties in record
// order, each named member required.
class SchemaBuilder {
 public:
  // Resets the members it sets in `object`, so anything the caller wants beside the fields has to
  // be merged in afterwards. The builder keeps a reference, and `object` must outlive it.
  explicit SchemaBuilder(Json& object, std::span<const ReportLabel> labels = {}) : object_(object), labels_(labels) {
    object_["type"] = "object";
    object_["properties"] = Json::object();
    object_["required"] = Json::array();
    object_["additionalProperties"] = false;
  }

  template <class T>
  void Field(std::string_view name, const T& value, const Meaning& meaning = Meaning::Plain) {
    // Set before Put, because Add reads the label from the member rather than as an argument. It
    // stays the same for everything that this one field adds.
    label_ = ReportLabelOf(labels_, name);
    Put(std::string(name), value, meaning);
    // Counts stored bytes, not the size in memory, so that a later Skip names the right place in
    // the record.
    offset_ += StoredSize<T>;
  }

  void Skip(std::size_t count) {
    // The range includes both ends: 4 bytes skipped at offset 10 are described as "Bytes 10 to 13"
    // and take at most 8 digits. The member is optional, so Add gives it no label even though
    // label_ still holds the previous field's.
    Json schema = HexSchema(count);
    schema["description"] = "Bytes " + Range(static_cast<long long>(offset_), static_cast<long long>(offset_ + count - 1)) +
                            " of the record, which no field names, in hexadecimal, trailing zero bytes left out; "
                            "given only when they are not all zero.";
    Add(RegionName(offset_, count), std::move(schema), false);
    offset_ += count;
  }

 private:
  void Add(const std::string& name, Json schema, bool required) {
    // The field itself (not what is kept beside it) carries the label under
    // which the reports show it.
    if (required && !label_.empty()) {
      // A required schema must already have its description when it gets here, since the label is
      // appended to that text.
      schema["description"] = schema["description"].get<std::string>() + " The reports show it as \"" +
                              std::string(label_) + "\".";
    }
    object_["properties"][name] = std::move(schema);
    if (required) object_["required"].push_back(name);
  }

  template <class T>
    requires std::is_integral_v<T>
  void Put(const std::string& name, const T&, const Meaning& meaning) {
    Add(name, IntegerOf<T>(meaning), true);
  }

  template <std::size_t N>
  void Put(const std::string& name, const CountedString<N>&, const Meaning&) {
    Add(name,
        {{"description", "A text of at most " + std::to_string(N) + " characters of code page 437."},
         {"type", "string"},
         {"maxLength", N}},
        true);
    // Starts where the ordinary lengths end and stops at the largest value of one byte. For a room
    // of 35 characters the text has a maxLength of 35, this member runs from 36 to 255, and the
    // raw bytes below take up to 70 digits.
    Json length = IntegerSchema(N + 1, 255);
    length["description"] = "The stored length of " + name + " when it is larger than its room of " +
                            std::to_string(N) + " characters (a damaged file; " + name +
                            " then holds the whole room); given only then.";
    Add(name + "Length", std::move(length), false);
    Json bytes = HexSchema(N);
    bytes["description"] = "All " + std::to_string(N) + " character bytes of " + name +
                           " as stored, in hexadecimal, trailing zero bytes left out; given only when the bytes "
                           "past its text are not all zero. On import the text is written over their start.";
    Add(name + "Bytes", std::move(bytes), false);
  }

  template <class T>
    requires HasLayout<T>
  void Put(const std::string& name, const T& value, const Meaning&) {
    Json nested;
    // Given no labels, so the inner members name no report label; the label of the outer field
    // goes on the whole object through the Add below.
    SchemaBuilder builder(nested);
    T fields = value;
    Layout(builder, fields);
    std::string members;
    // Takes names from "required" and not from "properties", which leaves optional companions such
    // as a text's Length and Bytes out of the sentence.
    for (const Json& member : nested["required"]) members += (members.empty() ? "" : ", ") + member.get<std::string>();
    Json schema = {{"description", "An object of " + members + ", on one line."}};
    // Adds the type, properties and required list to the description already there; `nested` has
    // no description of its own that could replace it.
    schema.update(nested);
    Add(name, std::move(schema), true);
  }

  // This overload and the next are more specialised than the one for any std::array, so characters
  // become one text and raw bytes one hexadecimal string instead of lists of numbers.
  template <std::size_t N>
  void Put(const std::string& name, const std::array<char, N>&, const Meaning&) {
    Add(name,
        {{"description", "Exactly " + std::to_string(N) + " characters of code page 437, one per stored byte."},
         {"type", "string"},
         {"minLength", N},
         {"maxLength", N}},
        true);
  }

  template <std::size_t N>
  void Put(const std::string& name, const std::array<std::uint8_t, N>&, const Meaning&) {
    Json schema = HexSchema(N);
    schema["description"] = std::to_string(N) + " bytes in hexadecimal, trailing zero bytes left out.";
    Add(name, std::move(schema), true);
  }

  template <class T, std::size_t N>
  void Put(const std::string& name, const std::array<T, N>& values, const Meaning& meaning) {
    if constexpr (std::is_integral_v<T>) {
      Json entry = IntegerOf<T>(meaning);
      // The entry's description is moved into the list's sentence with its first letter made
      // small: "A whole number from 0 to 255." becomes "A list of 7 entries, each a whole number
      // from 0 to 255." It is then erased from the entry so that it is not given twice.
      std::string each = entry["description"].get<std::string>();
      each[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(each[0])));
      entry.erase("description");
      Add(name,
          {{"description", "A list of " + std::to_string(N) + " entries, each " + each},
           {"type", "array"},
           {"items", entry},
           {"minItems", N},
           {"maxItems", N}},
          true);
    } else {
      // Entries that are not integers become members of their own, numbered from 1: `name` with
      // three entries gives name1, name2 and name3. Each goes through Put again, so arrays of
      // arrays and of records work too, and all carry the same report label.
      for (std::size_t i = 0; i < N; ++i) Put(name + std::to_string(i + 1), values[i], meaning);
    }
  }

  Json& object_;
  std::span<const ReportLabel> labels_;
  std::string_view label_;
  std::size_t offset_ = 0;
};

template <class Record>
Json RecordSchema(bool numbered, std::size_t room) {
  Json object;
  if (numbered) {
    // The number comes first, as export writes it.
    object["type"] = "object";
    object["properties"][std::string(NumberMember)] =
        IntegerSchema(1, static_cast<long long>(room));
    object["properties"][std::string(NumberMember)]["description"] =
        "The record's number, 1 to " + std::to_string(room) + ", as the reports number it; given once in the list.";
  }
  // Built apart from `object`, because the builder would replace the properties that already hold
  // the number. The null pointer above all picks the overload of ReportLabels for this record
  // type, and the empty record supplies field types, not values.
  Json fields;
  SchemaBuilder builder(fields, ReportLabels(static_cast<const Record*>(nullptr)));
  Record record{};
  Layout(builder, record);
  if (!numbered) return fields;
  for (auto& [name, schema] : fields["properties"].items()) object["properties"][name] = schema;
  // The number is no field of the layout, so it is put in the required list by hand, ahead of the
  // fields' names.
  object["required"] = Json::array({std::string(NumberMember)});
  for (const Json& name : fields["required"]) object["required"].push_back(name);
  object["additionalProperties"] = false;
  return object;
}

// The name of one record of each file in $defs.
constexpr std::string_view RecordDefinitions[] = {"systemConfiguration", "messageArea", "fileArea", "event"};

}  // namespace

Json DocumentSchema() {
  Json schema;
  schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
  schema["title"] = "The board document of qbbsconf, format 2";
  schema["description"] =
      "The configuration files of a QuickBBS 2.75 board as written by qbbsconf export and read by qbbsconf import.";
  schema["type"] = "object";
  // The reference is used up to the two assignments after the loop, and no member is added to
  // `schema` itself until then. Should Json keep its members in a vector, adding one earlier could
  // move them and leave the reference dangling.
  Json& properties = schema["properties"];
  properties["format"] = {{"description", "The document's format."}, {"const", std::string(DocumentFormat)}};
  Json defs = Json::object();
  Json counts = {{"description", "How many records each list's file holds; records 1 to the count not in its list "
                                 "are zero bytes."},
                 {"type", "object"},
                 {"properties", Json::object()},
                 {"additionalProperties", false}};
  Json tails = {{"description", "For each file whose records do not end it, the bytes after the last record, in "
                                "hexadecimal."},
                {"type", "object"},
                {"properties", Json::object()},
                {"additionalProperties", false}};
  Json dependencies = Json::object();
  ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t index) {
    using Record = typename decltype(shape)::RecordType;
    // The index of the visit selects the definition's name, so RecordDefinitions must keep the
    // order of ForEachFile.
    const std::string section(kind.section), definition(RecordDefinitions[index]);
    defs[definition] = RecordSchema<Record>(!shape.single, shape.records);
    const std::string reference = "#/$defs/" + definition;
    if (shape.single) {
      properties[section] = {{"description", "The first record of " + std::string(kind.fileName) + "."},
                             {"$ref", reference}};
    } else {
      properties[section] = {{"description", "The records of " + std::string(kind.fileName) +
                                                 " that are not all zero bytes, each with its number."},
                             {"type", "array"},
                             {"maxItems", shape.records},
                             {"items", {{"$ref", reference}}}};
      Json count = IntegerSchema(0, static_cast<long long>(shape.records));
      count["description"] = "The number of records of " + std::string(kind.fileName) + ".";
      counts["properties"][section] = count;
      // Ties a list to its count: a document that has this list must have the counts member, and
      // that member must have an entry for the same list. Without it the number of all-zero
      // records left out of the list would be unknown.
      dependencies[section] = {{"required", {std::string(RecordCountsMember)}},
                               {"properties", {{std::string(RecordCountsMember), {{"required", {section}}}}}}};
    }
    // Every file gets this member, the single-record one included. The limit is the size of a
    // whole file, not what remains after its records.
    Json tail = HexSchema(MaxBoardFileSize);
    tail["description"] = "The bytes of " + std::string(kind.fileName) + " past its last record shown.";
    tails["properties"][section] = tail;
  });
  properties[std::string(RecordCountsMember)] = counts;
  properties[std::string(TailsMember)] = tails;
  // No file's section is required, so a document may cover just some of the files.
  schema["required"] = {"format"};
  schema["additionalProperties"] = false;
  schema["dependentSchemas"] = dependencies;
  schema["$defs"] = defs;
  return schema;
}

// The library's dump ends without a line end, so one is added. It throws on text that is not
// UTF-8, which the names and descriptions must therefore be.
std::string DocumentSchemaText() { return DocumentSchema().dump(2) + "\n"; }

}  // namespace qbbs

// The members of the document, read off the same record layouts and field
// meanings that export and import go over: for each member its name, the
// form of its value (with the ranges, lengths and names that import
// checks), whether import requires it, and the report line that shows it.
// The JSON Schema and the manual page of the document are both made from
// this one description.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "board/code_tables.h"
#include "board/field_meaning.h"
#include "board/record_layout.h"
#include "qbbsconf/document/json_values.h"

namespace qbbs {

struct DocumentMember {
  enum class Form {
    Format,      // the one text `text`
    Integer,     // a whole number from `min` to `max`
    Boolean,     // true or false, or the stored number `min` to `max`
    Code,        // one of `names`, or the stored number `min` to `max`
    Days,        // a list of `names`, or the stored number `min` to `max`
    Flags,       // eight characters, each X or -
    Text,        // at most `size` characters of code page 437
    Characters,  // exactly `size` characters of code page 437
    Hex,         // hexadecimal bytes, at most `size` of them
    List,        // exactly `size` entries, each of the form of `members[0]`
    Object,      // the object of `members`
    Records,     // at most `size` records, each the object of `members`
  };

  std::string name;
  Form form = Form::Integer;
  long long min = 0;
  long long max = 0;
  std::size_t size = 0;
  std::vector<std::string> names;
  std::string text;
  std::string storedType;  // "16-bit signed", "8-bit unsigned"; empty where none
  bool required = true;
  // What the member holds, where its name and form do not say it.
  std::string about;
  // The report program and the label of the line that shows the member's
  // value; empty where no report shows it.
  std::string program;
  std::string label;
  std::vector<DocumentMember> members;
  // A file's object or list: the name of the record's own definition
  // ("messageArea") and what one record is.
  std::string record;
  std::string recordAbout;
};

// The members of the whole document, in the order export writes them.
std::vector<DocumentMember> DocumentMembers();

// One sentence (or a few) on a member's value: its form, range or length,
// its names, and where the reports show it. The schema's descriptions and
// the manual page carry the same text.
std::string DescriptionOf(const DocumentMember& member);

// The report label of each field, by its path ("messageAreas.security2.flagsB"):
// the label of the line that shows it, read from the report programs' line
// tables (confdump/config_lines.h and its neighbours), whose printing
// qbbsconf does not link.
struct ReportLabel {
  std::string path;
  std::string_view program;
  std::string label;
};
std::vector<ReportLabel> ReportLabels();

namespace document_members_detail {

template <class T>
DocumentMember IntegerMember(std::string_view name, const Meaning& meaning) {
  DocumentMember m;
  m.name = std::string(name);
  m.min = std::numeric_limits<T>::min();
  m.max = std::numeric_limits<T>::max();
  m.storedType = std::to_string(8 * sizeof(T)) + (std::is_signed_v<T> ? "-bit signed" : "-bit unsigned");
  switch (meaning.kind) {
    case Meaning::Kind::Plain:
      m.form = DocumentMember::Form::Integer;
      break;
    case Meaning::Kind::Boolean:
      m.form = DocumentMember::Form::Boolean;
      break;
    case Meaning::Kind::Code:
      m.form = DocumentMember::Form::Code;
      for (std::string_view name : meaning.codeNames) m.names.emplace_back(name);
      break;
    case Meaning::Kind::Days:
      m.form = DocumentMember::Form::Days;
      for (std::string_view day : DayNames) m.names.emplace_back(day);
      break;
    case Meaning::Kind::Flags:
      m.form = DocumentMember::Form::Flags;
      break;
  }
  return m;
}

DocumentMember HexMember(std::string name, std::size_t size, std::string about);

// Lists the members of a record's object from its Layout, as RecordExporter
// writes them and RecordImporter reads them.
class MemberCollector {
 public:
  explicit MemberCollector(std::vector<DocumentMember>& out) : out_(out) {}

  template <class T>
  void Field(std::string_view name, const T& value, const Meaning& meaning = Meaning::Plain) {
    Add(std::string(name), value, meaning);
    offset_ += StoredSize<T>;
  }
  void Skip(std::size_t count) {
    out_.push_back(HexMember(RegionName(offset_, count), count,
                             "record bytes " + std::to_string(offset_) + " to " + std::to_string(offset_ + count - 1) +
                                 ", which no field names, trailing zero bytes left out"));
    out_.back().required = false;
    offset_ += count;
  }

 private:
  template <class T>
  requires std::is_integral_v<T>
  void Add(const std::string& name, const T&, const Meaning& meaning) {
    out_.push_back(IntegerMember<T>(name, meaning));
  }

  template <std::size_t N>
  void Add(const std::string& name, const CountedString<N>&, const Meaning&) {
    DocumentMember text;
    text.name = name;
    text.form = DocumentMember::Form::Text;
    text.size = N;
    out_.push_back(std::move(text));
    DocumentMember length = IntegerMember<std::uint8_t>(name + "Length", Meaning::Plain);
    length.min = N + 1;
    length.required = false;
    length.about = "the length byte of " + name + " when it is larger than the field (a damaged file)";
    out_.push_back(std::move(length));
    DocumentMember bytes = HexMember(name + "Bytes", N,
                                     "all the character bytes of " + name +
                                         " as stored, when those past its text are not all zero, trailing zero "
                                         "bytes left out; on import the text is written over their start");
    bytes.required = false;
    out_.push_back(std::move(bytes));
  }

  template <class T>
  requires HasLayout<T>
  void Add(const std::string& name, const T& value, const Meaning&) {
    DocumentMember object;
    object.name = name;
    object.form = DocumentMember::Form::Object;
    MemberCollector nested(object.members);
    T fields = value;  // a Layout lists the fields of a record it may change
    Layout(nested, fields);
    out_.push_back(std::move(object));
  }

  template <std::size_t N>
  void Add(const std::string& name, const std::array<char, N>&, const Meaning&) {
    DocumentMember chars;
    chars.name = name;
    chars.form = DocumentMember::Form::Characters;
    chars.size = N;
    out_.push_back(std::move(chars));
  }

  template <std::size_t N>
  void Add(const std::string& name, const std::array<std::uint8_t, N>&, const Meaning&) {
    out_.push_back(HexMember(name, N, "bytes that mean nothing to the reports, trailing zero bytes left out"));
  }

  template <class T, std::size_t N>
  void Add(const std::string& name, const std::array<T, N>& values, const Meaning& meaning) {
    if constexpr (std::is_integral_v<T>) {
      DocumentMember list;
      list.name = name;
      list.form = DocumentMember::Form::List;
      list.size = N;
      list.members.push_back(IntegerMember<T>("entry", meaning));
      out_.push_back(std::move(list));
    } else {
      for (std::size_t i = 0; i < N; ++i) Add(name + std::to_string(i + 1), values[i], meaning);
    }
  }

  std::vector<DocumentMember>& out_;
  std::size_t offset_ = 0;
};

}  // namespace document_members_detail

// The members of a record's object.
template <class Record>
std::vector<DocumentMember> RecordMembers() {
  std::vector<DocumentMember> members;
  document_members_detail::MemberCollector collector(members);
  Record record{};
  Layout(collector, record);
  return members;
}

}  // namespace qbbs

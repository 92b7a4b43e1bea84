#include "qbbsconf/document/document_members.h"

#include <map>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "confdump/config_lines.h"
#include "evntdump/event_lines.h"
#include "filedump/file_area_lines.h"
#include "maildump/msg_area_lines.h"
#include "qbbsconf/document/board_document.h"
#include "qbbsconf/document/document_shape.h"
#include "qbbsconf/document/record_import.h"

namespace qbbs {

namespace document_members_detail {

DocumentMember HexMember(std::string name, std::size_t size, std::string about) {
  DocumentMember hex;
  hex.name = std::move(name);
  hex.form = DocumentMember::Form::Hex;
  hex.size = size;
  hex.about = std::move(about);
  return hex;
}

}  // namespace document_members_detail

namespace {

using document_members_detail::HexMember;
using document_members_detail::IntegerMember;
using Form = DocumentMember::Form;

// Gives each member below `members` the report label of its path.
void PutLabels(std::vector<DocumentMember>& members, const std::string& path,
               const std::map<std::string, const ReportLabel*, std::less<>>& labels) {
  for (DocumentMember& member : members) {
    const std::string own = path + "." + member.name;
    if (const auto found = labels.find(own); found != labels.end()) {
      member.program = std::string(found->second->program);
      member.label = std::string(found->second->label);
    }
    if (member.form == Form::Object) PutLabels(member.members, own, labels);
  }
}

// "message area" as a name: "messageArea".
std::string CamelCase(std::string_view words) {
  std::string name;
  bool capital = false;
  for (const char c : words) {
    if (c == ' ') {
      capital = true;
    } else {
      name += capital ? static_cast<char>(c - 'a' + 'A') : c;
      capital = false;
    }
  }
  return name;
}

std::string Quoted(const std::vector<std::string>& names, std::string_view last) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? std::string(" ") + std::string(last) + " " : ", ";
    list += "\"" + names[i] + "\"";
  }
  return list;
}

std::string Range(long long min, long long max) { return "from " + std::to_string(min) + " to " + std::to_string(max); }

std::string Stored(const DocumentMember& member) {
  if (member.storedType.empty()) return "";
  return std::string(" (stored as ") + (member.storedType[0] == '8' ? "an " : "a ") + member.storedType + " number)";
}

std::string FormText(const DocumentMember& m) {
  switch (m.form) {
    case Form::Format:
      return "Always \"" + m.text + "\".";
    case Form::Integer:
      return "A whole number " + Range(m.min, m.max) + Stored(m) + ".";
    case Form::Boolean:
      return "true or false (a Boolean byte); a byte other than 0 and 1 shows as its number, and a number " +
             Range(m.min, m.max) + " is taken.";
    case Form::Code:
      return "One of " + Quoted(m.names, "or") + " (codes 0 to " + std::to_string(m.names.size() - 1) +
             "); a code without a name shows as its number, and a number " + Range(m.min, m.max) + Stored(m) +
             " is taken.";
    case Form::Days: {
      std::vector<std::string> days(m.names.begin(), m.names.end() - 1);
      return "A list of day names, each " + Quoted(days, "or") + ", or \"" + m.names.back() +
             "\" for the eighth bit, which no report shows; the stored byte as a number " + Range(m.min, m.max) +
             " is taken too.";
    }
    case Form::Flags:
      return "Eight characters, each \"X\" (set) or \"-\" (clear), flag 1 first.";
    case Form::Text:
      return "A text of at most " + std::to_string(m.size) + " characters of code page 437.";
    case Form::Characters:
      return "Exactly " + std::to_string(m.size) + " characters of code page 437, stored one per byte as they are.";
    case Form::Hex:
      return "Hexadecimal bytes, two digits each, at most " + std::to_string(m.size) + " bytes.";
    case Form::List:
      return "A list of exactly " + std::to_string(m.size) + " entries, each a whole number " +
             Range(m.members[0].min, m.members[0].max) + Stored(m.members[0]) + ".";
    case Form::Object: {
      // A record's object lists its fields below; a small one names them here.
      if (m.members.size() > 8) return "An object of the fields below, in record order.";
      std::vector<std::string_view> names;
      for (const DocumentMember& member : m.members) names.push_back(member.name);
      return "An object of " + FieldNameList(names) + ".";
    }
    case Form::Records:
      return "A list of at most " + std::to_string(m.size) +
             " records, each an object of its fields, only those not all zero bytes, in any order.";
  }
  return "";
}

}  // namespace

std::string DescriptionOf(const DocumentMember& member) {
  std::string text = FormText(member);
  if (!member.about.empty()) {
    text += " It holds " + member.about + ".";
  }
  if (!member.label.empty()) text += " The " + member.program + " report shows it as \"" + member.label + "\".";
  return text;
}

std::vector<ReportLabel> ReportLabels() {
  std::vector<ReportLabel> labels;
  auto add = [&](const auto& file, std::string_view program, const std::vector<FieldLabel>& fields) {
    const std::string section(BoardFileKinds[file.position].section);
    for (const FieldLabel& field : fields) labels.push_back({section + "." + field.path, program, field.words});
  };
  add(SystemConfigFile, "confdump", ConfdumpLabels());
  add(MsgAreaFile, "maildump", MaildumpLabels());
  add(FileAreaFile, "filedump", FiledumpLabels());
  add(EventFile, "evntdump", EvntdumpLabels());
  return labels;
}

std::vector<DocumentMember> DocumentMembers() {
  const std::vector<ReportLabel> reportLabels = ReportLabels();
  std::map<std::string, const ReportLabel*, std::less<>> labels;
  for (const ReportLabel& label : reportLabels) labels.emplace(label.path, &label);

  std::vector<DocumentMember> document;
  DocumentMember format;
  format.name = "format";
  format.form = Form::Format;
  format.text = std::string(DocumentFormat);
  format.about = "the format of the document";
  document.push_back(std::move(format));

  DocumentMember counts;
  counts.name = std::string(RecordCountsMember);
  counts.form = Form::Object;
  counts.required = false;
  counts.about = "how many records the file of each list holds; the records a list leaves out are all zero bytes";

  std::vector<DocumentMember> files;
  ForEachFile([&](auto shape, const BoardFileKind& kind, std::size_t) {
    DocumentMember file;
    file.name = std::string(kind.section);
    file.required = false;
    file.record = CamelCase(kind.record);
    const bool vowel = std::string_view("aeiou").find(kind.record[0]) != std::string_view::npos;
    file.recordAbout = "A record of " + std::string(kind.fileName) + ", " +
                       (shape.single ? "the "
                        : vowel      ? "an "
                                     : "a ") +
                       std::string(kind.record) + ".";
    std::vector<DocumentMember> fields = RecordMembers<typename decltype(shape)::RecordType>();
    PutLabels(fields, file.name, labels);
    if (shape.single) {
      file.form = Form::Object;
      file.members = std::move(fields);
      file.about = "the first record of " + std::string(kind.fileName) + ", the " + std::string(kind.place);
      files.push_back(std::move(file));
      return;
    }
    file.form = Form::Records;
    file.size = shape.records;
    file.about = "the " + std::string(kind.place) + " of " + std::string(kind.fileName);
    DocumentMember number = IntegerMember<int>(NumberMember, Meaning::Plain);
    number.min = 1;
    number.max = static_cast<long long>(shape.records);
    number.storedType.clear();
    number.about = "the number of the " + std::string(kind.record) + ", the place of its record in the file";
    file.members.push_back(std::move(number));
    file.members.insert(file.members.end(), fields.begin(), fields.end());
    files.push_back(std::move(file));

    DocumentMember count = IntegerMember<int>(kind.section, Meaning::Plain);
    count.min = 0;
    count.max = static_cast<long long>(shape.records);
    count.storedType.clear();
    count.required = false;
    count.about = "the number of records of " + std::string(kind.fileName) + "; required with the list " +
                  std::string(kind.section);
    counts.members.push_back(std::move(count));
  });
  // In the order export writes them: the record counts after the lists.
  document.insert(document.end(), files.begin(), files.end());
  document.push_back(std::move(counts));

  DocumentMember tails;
  tails.name = std::string(TailsMember);
  tails.form = Form::Object;
  tails.required = false;
  tails.about = "for each file whose records do not end the file, the bytes after the last record shown";
  for (const BoardFileKind& kind : BoardFileKinds) {
    DocumentMember tail =
        HexMember(std::string(kind.section), MaxBoardFileSize,
                  "the bytes of " + std::string(kind.fileName) + " after the last record the document shows");
    tail.required = false;
    tails.members.push_back(std::move(tail));
  }
  document.push_back(std::move(tails));
  return document;
}

}  // namespace qbbs

// document_manual TEMPLATE VERSION OUTPUT: writes the manual page of the
// document, qbbsconf(5): the page TEMPLATE with "@VERSION@" replaced by
// VERSION, the line "@TABLE@" by a table of every member of the document,
// a line each, and the line "@MEMBERS@" by every member described in full,
// both made from the same description as the schema
// (qbbsconf/document_members.h).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "qbbsconf/document/document_members.h"

namespace {

using qbbs::DocumentMember;

// Text as roff shows it: backslashes and hyphens escaped, and a line that
// would begin with a control character made plain.
std::string Roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

void WriteMembers(std::string& page, const std::vector<DocumentMember>& members, bool nest) {
  for (const DocumentMember& member : members) {
    page += ".TP\n";
    page += member.required ? ".B " + Roff(member.name) + "\n" : ".BR " + Roff(member.name) + " \" (optional)\"\n";
    page += Roff(qbbs::DescriptionOf(member)) + "\n";
    if (nest && member.form == DocumentMember::Form::Object && member.record.empty()) {
      page += ".RS\n";
      WriteMembers(page, member.members, true);
      page += ".RE\n";
    }
  }
}

// A member's form in a few words, for the table of members.
std::string ShortForm(const DocumentMember& member) {
  using Form = DocumentMember::Form;
  const std::string size = std::to_string(member.size);
  switch (member.form) {
    case Form::Format:
      return "the text \"" + member.text + "\"";
    case Form::Integer:
      return "a number, " + std::to_string(member.min) + " to " + std::to_string(member.max);
    case Form::Boolean:
      return "true or false";
    case Form::Code:
      return "one of " + std::to_string(member.names.size()) + " names";
    case Form::Days:
      return "a list of days";
    case Form::Flags:
      return "8 characters, each X or -";
    case Form::Text:
      return "a text of at most " + size + " characters";
    case Form::Characters:
      return "a text of " + size + " characters";
    case Form::Hex:
      return "hexadecimal bytes, at most " + size;
    case Form::List:
      return "a list of " + size + " entries";
    case Form::Object:
      return member.record.empty() ? "an object" : "a record, below";
    case Form::Records:
      return "a list of at most " + size + " records, below";
  }
  return "";
}

// One line a member: its name and its form, the members of an object
// after it under its name and a dot.
void WriteTableOf(std::string& page, const std::vector<DocumentMember>& members, const std::string& prefix = "") {
  for (const DocumentMember& member : members) {
    page += ".TP 24\n.B " + Roff(prefix + member.name) + "\n" + Roff(ShortForm(member)) +
            (member.required ? "" : " (optional)") + "\n";
    if (member.form == DocumentMember::Form::Object && member.record.empty() && !member.members.empty()) {
      WriteTableOf(page, member.members, prefix + member.name + ".");
    }
  }
}

// Every member in a line, each object and list under a heading of its own,
// before the members are described in full.
std::string TableText() {
  const std::vector<DocumentMember> document = qbbs::DocumentMembers();
  std::string page = ".PD 0\n.SS \"The document\"\n";
  WriteTableOf(page, document);
  for (const DocumentMember& member : document) {
    if (member.members.empty()) continue;
    page += ".SS " + Roff(member.name) + "\n";
    WriteTableOf(page, member.members);
  }
  return page + ".PD\n";
}

// The members of the document, then those of each of its objects and
// lists, each under a heading of its own.
std::string MembersText() {
  const std::vector<DocumentMember> document = qbbs::DocumentMembers();
  std::string page = ".SS \"The document\"\n";
  WriteMembers(page, document, false);
  for (const DocumentMember& member : document) {
    if (member.members.empty()) continue;
    page += ".SS " + Roff(member.name) + "\n";
    if (!member.recordAbout.empty()) page += Roff(member.recordAbout) + " Its members:\n";
    WriteMembers(page, member.members, true);
  }
  return page;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::cerr << "usage: document_manual TEMPLATE VERSION OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << "document_manual: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string page;
  std::string line;
  for (std::istringstream lines(text.str()); std::getline(lines, line);) {
    if (line == "@MEMBERS@") {
      page += MembersText();
      continue;
    }
    if (line == "@TABLE@") {
      page += TableText();
      continue;
    }
    for (std::size_t at; (at = line.find("@VERSION@")) != std::string::npos;) line.replace(at, 9, argv[2]);
    page += line + "\n";
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::cerr << "document_manual: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}

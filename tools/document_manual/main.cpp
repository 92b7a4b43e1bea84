// document_manual TEMPLATE VERSION OUTPUT: writes the manual page of the
// document, qbbsconf(5): the page TEMPLATE with "@VERSION@" replaced by
// VERSION and the line "@MEMBERS@" by every member of the document, made
// from the same description as the schema (qbbsconf/document_members.h).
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

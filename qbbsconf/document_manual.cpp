/*
 * Turns the document's JSON Schema into one troff page. DocumentManualPage builds the schema once,
 * writes a fixed introduction, then hands the top-level object and the record definitions named in
 * Sections to Members, which calls itself for nested objects and appends to the same string. Names
 * and descriptions pass through Roff on the way; headings and macros are written as they stand.
 */
#include "qbbsconf/document_manual.h"

#include "qbbsconf/document_schema.h"
#include "qbbsconf/document_shape.h"

namespace qbbs {
namespace {

// `text` as troff prints it: backslashes and hyphens escaped, and a line
// that would start with a control character kept as text.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // Done after the loop, so that the backslash of \& is not itself escaped. Just the first
  // character is looked at: a text is taken to be a single line.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// One tagged paragraph per member of the object schema `object`, nested
// objects' members indented below their own.
void Members(const Json& object, std::string& page) {
  for (const auto& [name, member] : object["properties"].items()) {
    page += ".TP\n.B " + Roff(name) + "\n" + Roff(member.value("description", "")) + "\n";
    // A $ref or an array's "items" is not followed, so the lists of records show just their
    // description here and their entries' members come under the headings of Sections.
    if (member.contains("properties")) {
      page += ".RS\n";
      Members(member, page);
      page += ".RE\n";
    }
  }
}

constexpr std::string_view Sections[][2] = {
    {"systemConfiguration", "SYSTEM CONFIGURATION (systemConfiguration)"},
    {"messageArea", "A MESSAGE AREA (an entry of messageAreas)"},
    {"fileArea", "A FILE AREA (an entry of fileAreas)"},
    {"event", "AN EVENT (an entry of events)"},
};

}  // namespace

std::string DocumentManualPage(std::string_view version) {
  const Json schema = DocumentSchema();
  std::string page = ".TH QBBSCONF 5 \"2026\" \"Config Dump Tools " + std::string(version) + "\" \"File Formats\"\n";
  page += ".\\\" Written by qbbsconf_manual from the document's schema; not to be edited.\n";
  page += ".nh\n.SH NAME\nqbbsconf \\- the board document of qbbsconf, format 2\n";
  page += ".SH DESCRIPTION\n";
  page += "The document that\n.B qbbsconf export\nwrites and\n.B qbbsconf import\nreads is one JSON object. "
          "Its members are listed below with their types, ranges and lengths, as the record layouts give them, "
          "and the label under which the reports show each field; "
          "the same text is in the descriptions of the document's JSON Schema\n"
          ".RB ( \"qbbsconf schema\" ).\n"
          "A text's length counts its characters, each one byte of code page 437 in the file.\n";
  page += ".SH MEMBERS OF THE DOCUMENT\n";
  Members(schema, page);
  for (const auto& [definition, title] : Sections) {
    page += ".SH " + std::string(title) + "\n";
    // The schema is const, so looking up a name cannot add it: each first column of Sections must
    // be a key of $defs.
    Members(schema["$defs"][std::string(definition)], page);
  }
  page += ".SH SEE ALSO\n.BR qbbsconf (1)\n";
  return page;
}

}  // namespace qbbs

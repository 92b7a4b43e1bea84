// report_labels OUTPUT: writes the C++ source of qbbs::ReportLabels(), the
// label under which a report program shows each field of the document,
// found by running the report bodies on records that differ in that field
// alone (label_finder.h). qbbsconf compiles the table in and so links no
// report body itself.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "common/record_source.h"
#include "common/text_stream.h"
#include "confdump/config_sections.h"
#include "evntdump/event_table.h"
#include "filedump/file_area_report.h"
#include "maildump/msg_area_report.h"
#include "qbbsconf/board_document.h"
#include "tools/report_labels/label_finder.h"

namespace qbbs::labels {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Found {
  std::string path;
  std::string program;
  std::string label;
};

template <class Record>
void FindLabels(std::string_view section, std::string_view program, const ReportOf& report, std::vector<Found>& found) {
  const Bytes zero(LayoutSize<Record>(), 0);
  const std::string plain = report(zero);
  const std::vector<FieldChange> changes = ChangesOf<Record>();
  for (std::size_t first = 0; first < changes.size();) {
    Bytes record = zero;
    std::size_t next = first;
    for (; next < changes.size() && changes[next].path == changes[first].path; ++next) {
      record[changes[next].offset] = changes[next].value;
    }
    const std::string label = LabelOfChange(plain, report(record));
    if (!label.empty()) {
      found.push_back({std::string(section) + "." + changes[first].path, std::string(program), label});
    }
    first = next;
  }
}

// A C++ string literal of `text`; bytes outside printable ASCII as octal.
std::string Literal(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte < 0x20 || byte > 0x7E) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      literal += octal;
    } else {
      literal += c;
    }
  }
  return literal + "\"";
}

std::vector<Found> AllLabels() {
  std::vector<Found> found;
  FindLabels<ConfigRecord>(
      BoardFileKinds[SystemConfigFile.position].section, "confdump",
      [](const Bytes& bytes) {
        TextStream report;
        WriteConfigSections(report, DecodeRecord<ConfigRecord>(bytes));
        return report.Held();
      },
      found);
  FindLabels<MsgAreaRecord>(
      BoardFileKinds[MsgAreaFile.position].section, "maildump",
      [](const Bytes& bytes) {
        TextStream report;
        WriteAreaBlock(report, 1, DecodeRecord<MsgAreaRecord>(bytes));
        return report.Held();
      },
      found);
  FindLabels<FileAreaRecord>(
      BoardFileKinds[FileAreaFile.position].section, "filedump",
      [](const Bytes& bytes) {
        TextStream report;
        WriteFileAreaBlock(report, 1, DecodeRecord<FileAreaRecord>(bytes));
        return report.Held();
      },
      found);
  FindLabels<EventRecord>(
      BoardFileKinds[EventFile.position].section, "evntdump",
      [](const Bytes& bytes) {
        TextStream report;
        MemoryRecords events(bytes);
        WriteEventTable(report, events);
        return report.Held();
      },
      found);
  return found;
}

}  // namespace
}  // namespace qbbs::labels

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: report_labels OUTPUT\n";
    return 2;
  }
  std::string source =
      "// Made by tools/report_labels from what the report programs write; every build makes it anew.\n"
      "#include \"qbbsconf/document_members.h\"\n\n"
      "namespace qbbs {\n"
      "namespace {\n\n"
      "constexpr ReportLabel Labels[] = {\n";
  for (const auto& found : qbbs::labels::AllLabels()) {
    source += "    {" + qbbs::labels::Literal(found.path) + ", " + qbbs::labels::Literal(found.program) + ", " +
              qbbs::labels::Literal(found.label) + "},\n";
  }
  source +=
      "};\n\n"
      "}  // namespace\n\n"
      "std::span<const ReportLabel> ReportLabels() { return Labels; }\n\n"
      "}  // namespace qbbs\n";
  std::ofstream out(argv[1], std::ios::binary);
  out << source;
  out.close();
  if (!out) {
    std::cerr << "report_labels: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}

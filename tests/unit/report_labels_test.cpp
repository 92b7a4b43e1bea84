// The label that the document's schema and manual page give each field is
// the one its report writes: each report of the demo board holds every
// label of its record.
#include "board/report_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/record_source.h"
#include "common/text_stream.h"
#include "confdump/confdump_report.h"
#include "evntdump/event_table.h"
#include "examples/generator/demo_board.h"
#include "filedump/file_area_report.h"
#include "maildump/maildump_report.h"

namespace qbbs {
namespace {

void ExpectEveryLabel(std::span<const ReportLabel> labels, const std::string& report, const char* program) {
  ASSERT_GT(report.size(), 1000u) << program << " wrote its report";
  for (const ReportLabel& entry : labels) {
    EXPECT_NE(report.find(std::string(entry.label)), std::string::npos) << program << ": " << entry.field;
  }
}

// The names of a layout's own fields.
class FieldNameList {
 public:
  template <class T>
  void Field(std::string_view name, const T&, const Meaning& = Meaning::Plain) {
    names.emplace_back(name);
  }
  void Skip(std::size_t) {}
  std::vector<std::string> names;
};

template <class Record>
void ExpectEveryLabelNamesAField() {
  Record record{};
  FieldNameList list;
  Layout(list, record);
  for (const ReportLabel& entry : ReportLabels(static_cast<const Record*>(nullptr))) {
    EXPECT_NE(std::find(list.names.begin(), list.names.end(), entry.field), list.names.end()) << entry.field;
  }
}

TEST(ReportLabels, EveryLabelNamesAFieldOfItsRecord) {
  ExpectEveryLabelNamesAField<ConfigRecord>();
  ExpectEveryLabelNamesAField<MsgAreaRecord>();
  ExpectEveryLabelNamesAField<FileAreaRecord>();
  ExpectEveryLabelNamesAField<EventRecord>();
}

TEST(ReportLabels, EachReportWritesTheLabelsOfItsRecord) {
  const build::Bytes config = build::DemoConfigFile();
  TextStream console, report;
  WriteConfdumpReport(console, report, DecodeRecord<ConfigRecord>(config));
  ExpectEveryLabel(ConfigReportLabels, report.Held(), "confdump");

  const build::Bytes msg = build::DemoMsgAreaFile();
  MemoryRecords areas({msg.data(), msg.size()});
  TextStream mailConsole, screen, mailReport;
  WriteMaildumpReport(mailConsole, screen, mailReport, areas);
  ExpectEveryLabel(MsgAreaReportLabels, mailReport.Held(), "maildump");

  const build::Bytes files = build::DemoFileAreaFile();
  MemoryRecords fileAreas({files.data(), files.size()});
  TextStream fileReport;
  WriteAllFileAreas(fileReport, fileAreas);
  ExpectEveryLabel(FileAreaReportLabels, fileReport.Held(), "filedump");

  const build::Bytes events = build::DemoEventFile();
  MemoryRecords eventRecords({events.data(), events.size()});
  TextStream eventReport;
  WriteEventTable(eventReport, eventRecords);
  ExpectEveryLabel(EventReportLabels, eventReport.Held(), "evntdump");
}

}  // namespace
}  // namespace qbbs

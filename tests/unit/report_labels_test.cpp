// The label that the document's schema and manual page give each field is
// the one its report writes: each report of the demo board holds every
// label of its record.
#include "board/report_labels.h"

#include <gtest/gtest.h>

#include <string>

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

#include "evntdump/evntdump_report.h"

#include <string_view>

#include "common/banner.h"
#include "common/text_stream.h"
#include "evntdump/event_table.h"

namespace qbbs {
namespace {

constexpr std::string_view Title = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";

// The report copy of the banner, two columns left of the screen copy.
void WriteReportBanner(TextStream& report) {
  report.Line(TitleLine(12, Title));
  report.EndLine();
  report.Line(CopyrightLine(8));
  report.Line(RuleLine(7));
  report.EndLine();
}

}  // namespace

bool WriteEvntdumpReport(TextStream& console, TextStream& screen, TextStream& report, RecordSource& events) {
  report.EndLine();
  WriteScreenBanner(console, {Title, 14, 3});
  WriteReportBanner(report);

  screen.EndLine();
  if (!WriteEventTable(report, events)) return false;
  report.EndLine();
  return true;
}

}  // namespace qbbs

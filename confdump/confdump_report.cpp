/*
 * Writes the screen banner first, then the report's banner and sections, and last a closing line
 * on each stream.
 */
#include "confdump/confdump_report.h"

#include <string_view>

#include "common/banner.h"
#include "common/text_stream.h"
#include "confdump/config_sections.h"

namespace qbbs {
namespace {

constexpr std::string_view Title = "CONFDUMP  -  CONFIG 2.75 OUTPUT CREATER";

// The report copy of the banner: one column left of the screen's title.
void WriteReportBanner(TextStream& report) {
  report.EndLine();
  report.Line(TitleLine(11, Title));
  report.EndLine();
  report.EndLine();
  report.Line(CopyrightLine(10));
  report.Line(RuleLine());
  report.EndLine();
  report.EndLine();
}

}  // namespace

void WriteConfdumpReport(TextStream& console, TextStream& report, const ConfigRecord& record) {
  // Where both streams share one StreamOrder, the report's first write flushes this banner, so a
  // failed console write ends the run before the report takes any text.
  WriteScreenBanner(console, {Title, 12, 2});
  WriteReportBanner(report);
  WriteConfigSections(report, record);

  console.Line("  Thank you for using CONFDUMP - Config Output Program for Qucikbbs 2.76 !");
  report.Line("  Thank you for using CONFDUMP - Config Output Program for Quickbbs 2.76 !");
  console.EndLine();
}

}  // namespace qbbs

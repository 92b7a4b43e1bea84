/*
 * Writes the FILEDUMP report from banner to closing lines and shows a banner and a thank-you on
 * the console. The area blocks go to the report only.
 */
#include "filedump/filedump_report.h"

#include <string_view>

#include "common/banner.h"
#include "common/text_stream.h"
#include "filedump/file_area_report.h"

namespace qbbs {
namespace {

constexpr std::string_view Title = "FILEDUMP  -  FILES 2.75 OUTPUT CREATER";
constexpr std::string_view ClosingLine = "   That is all of the files with Names listed in it...!";
constexpr std::string_view ThankYouLine = "   Thank you for using FILEDUMP - Files Output Program for Quickbbs 2.75 !";

// The report copy of the banner: the screen copy's indentation, without the
// rows and the version line.
void WriteReportBanner(TextStream& report) {
  report.Line(TitleLine(13, Title));
  report.EndLine();
  report.Line(CopyrightLine(10));
  report.Line(RuleLine(9));
  report.EndLine();
}

}  // namespace

bool WriteFiledumpReport(TextStream& console, TextStream& report, RecordSource& areas) {
  report.EndLine();
  WriteScreenBanner(console, {Title, 13, 3});
  WriteReportBanner(report);

  // On a read failure the report keeps its banner and the blocks written so far, and neither
  // stream gets its closing text.
  if (!WriteAllFileAreas(report, areas)) return false;

  report.Line(ClosingLine);
  report.EndLine();
  console.Line(ThankYouLine);
  report.Line(ThankYouLine);
  // This line holds one space, so it is not quite empty.
  console.Line(" ");
  return true;
}

}  // namespace qbbs

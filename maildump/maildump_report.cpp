#include "maildump/maildump_report.h"

#include <string_view>

#include "common/banner.h"
#include "common/text_stream.h"
#include "maildump/msg_area_report.h"

namespace qbbs {
namespace {

constexpr std::string_view Title = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";

// The report copy of the banner, with the same title line as the screen.
void WriteReportHead(TextStream& report) {
  report.Line(TitleLine(14, Title));
  report.EndLine();
  report.Line(CopyrightLine(10));
  report.Line(RuleLine());
  report.EndLine();
}

void WriteClosingLines(TextStream& report) {
  report.Line("       The Balance of the MSGCFG.DAT is an Array [1..12] of a Byte ");
  report.EndLine();
  report.EndLine();
  report.Line("     Thanks for Using MAILDUMP by Quernby - Ostrelak");
}

}  // namespace

bool WriteMaildumpReport(TextStream& console, TextStream& screen, TextStream& report, RecordSource& areas) {
  report.EndLine();
  WriteScreenBanner(console, {Title, 14, 3});
  WriteReportHead(report);
  if (!WriteAllAreas(report, areas)) return false;

  screen.EndLine();
  WriteClosingLines(report);
  return true;
}

}  // namespace qbbs

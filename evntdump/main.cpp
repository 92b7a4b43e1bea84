// EVNTDUMP: writes the event schedule of EVENTCFG.DAT to 275VORAR.OUT.
#include <string>

#include "banner.h"
#include "event_table.h"
#include "frame.h"
#include "record_source.h"

namespace {

constexpr std::string_view Title = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";

// The report copy of the banner, two columns left of the screen copy.
void WriteReportBanner(qbbs::TextStream& report) {
  report.Line(qbbs::TitleLine(12, Title));
  report.EndLine();
  report.Line(qbbs::CopyrightLine(8));
  report.Line(qbbs::RuleLine(7));
  report.EndLine();
}

}  // namespace

int main() {
  qbbs::Frame frame(qbbs::EvntdumpTexts);
  frame.ClearScreen();
  // A closed standard output ends the run here, before the report is made.
  frame.OpenConsole();
  frame.CreateReport("275VORAR.OUT", {"QUICKCFG.DAT", "EVENTCFG.DAT"});
  frame.LocateConfigFile("QUICKCFG.DAT");  // must be present; never read
  const std::string eventPath = frame.LocateConfigFile("EVENTCFG.DAT");

  frame.Report().EndLine();
  qbbs::WriteScreenBanner(frame.Console(), {Title, 14, 3});
  WriteReportBanner(frame.Report());

  auto eventFile = qbbs::ConfigFile::Open(eventPath);
  if (!eventFile) frame.ReportReadError(eventPath);
  frame.Screen().EndLine();
  if (!qbbs::WriteEventTable(frame.Report(), *eventFile)) frame.ReportReadError(eventPath);
  frame.Report().EndLine();

  frame.CloseReport();
  frame.CloseConsole();
  frame.End();
}

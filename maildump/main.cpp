// MAILDUMP: writes the message areas of MSGCFG.DAT to 275ZOZ.OUT.
#include <string>
#include <string_view>

#include "banner.h"
#include "frame.h"
#include "msg_area_report.h"
#include "record_source.h"

namespace {

constexpr std::string_view Title = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";

// The report copy of the banner, with the same title line as the screen.
void WriteReportHead(qbbs::TextStream& report) {
  report.Line(qbbs::TitleLine(14, Title));
  report.EndLine();
  report.Line(qbbs::CopyrightLine(10));
  report.Line(qbbs::RuleLine());
  report.EndLine();
}

void WriteClosingLines(qbbs::TextStream& report) {
  report.Line("       The Balance of the MSGCFG.DAT is an Array [1..12] of a Byte ");
  report.EndLine();
  report.EndLine();
  report.Line("     Thanks for Using MAILDUMP by Quernby - Ostrelak");
}

}  // namespace

int main() {
  qbbs::Frame frame(qbbs::MaildumpTexts);
  frame.ClearScreen();
  // Shared file access and the display's character-output service are DOS
  // settings: configuration files are always opened for reading and writing
  // with nothing denied, and the display is always written through the
  // terminal, so there is nothing to set here.
  frame.CreateReport("275ZOZ.OUT", {"MSGCFG.DAT"});
  // A closed standard output ends the run here, after the report is made.
  frame.OpenConsole();
  frame.Screen().EndLine();
  const std::string msgAreaPath = frame.LocateConfigFile("MSGCFG.DAT");
  auto msgAreaFile = qbbs::ConfigFile::Open(msgAreaPath);
  if (!msgAreaFile) frame.ReportReadError(msgAreaPath);

  frame.Report().EndLine();
  qbbs::WriteScreenBanner(frame.Console(), {Title, 14, 3});
  WriteReportHead(frame.Report());
  if (!qbbs::WriteAllAreas(frame.Report(), *msgAreaFile)) frame.ReportReadError(msgAreaPath);

  frame.Screen().EndLine();
  WriteClosingLines(frame.Report());
  frame.CloseReport();
  frame.CloseConsole();
  frame.End();
}

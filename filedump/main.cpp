// FILEDUMP: writes the file areas of FILECFG.DAT to 275DARU.OUT.
#include <cerrno>
#include <string>

#include "banner.h"
#include "file_area_report.h"
#include "frame.h"
#include "platform.h"
#include "record_source.h"
#include "run_exit.h"

namespace {

constexpr std::string_view Title = "FILEDUMP  -  FILES 2.75 OUTPUT CREATER";
constexpr std::string_view ClosingLine = "   That is all of the files with Names listed in it...!";
constexpr std::string_view ThankYouLine =
    "   Thank you for using FILEDUMP - Files Output Program for Quickbbs 2.75 !";

// The report copy of the banner: the screen copy's indentation, without the
// rows and the version line.
void WriteReportBanner(qbbs::TextStream& report) {
  report.Line(qbbs::TitleLine(13, Title));
  report.EndLine();
  report.Line(qbbs::CopyrightLine(10));
  report.Line(qbbs::RuleLine(9));
  report.EndLine();
}

// A failed close of the area file ends the run like a failed close of a
// stream.
void CloseAreaFile(qbbs::ConfigFile& areaFile, const std::string& areaPath) {
  if (areaFile.Close()) return;
  qbbs::RuntimeError(qbbs::platform::WriteFailedError,
                     "cannot close " + areaPath + " (" + qbbs::platform::ErrorText(errno) + ")");
}

}  // namespace

int main() {
  qbbs::Frame frame(qbbs::FiledumpTexts);
  // A closed standard output ends the run here, before the screen is cleared.
  frame.OpenConsole();
  frame.ClearScreen();
  frame.CreateReport("275DARU.OUT", {"QUICKCFG.DAT", "FILECFG.DAT"});
  const std::string configPath = frame.LocateConfigFile("QUICKCFG.DAT");
  const std::string areaPath = frame.LocateConfigFile("FILECFG.DAT");

  // QUICKCFG.DAT must open, as a file of ConfigRecordSize-byte records, but
  // nothing is read from it; it stays open until the end of the run.
  auto configFile = qbbs::ConfigFile::Open(configPath);
  if (!configFile) frame.ReportReadError(configPath);

  frame.Report().EndLine();
  qbbs::WriteScreenBanner(frame.Console(), {Title, 13, 3});
  WriteReportBanner(frame.Report());

  auto areaFile = qbbs::ConfigFile::Open(areaPath);
  if (!areaFile) frame.ReportReadError(areaPath);
  if (!qbbs::WriteFileAreas(frame.Report(), *areaFile)) frame.ReportReadError(areaPath);

  frame.Report().Line(ClosingLine);
  frame.Report().EndLine();
  frame.Console().Line(ThankYouLine);
  frame.Report().Line(ThankYouLine);
  frame.Console().Line(" ");

  frame.CloseReport();
  CloseAreaFile(*areaFile, areaPath);
  frame.CloseConsole();
  frame.End();
}

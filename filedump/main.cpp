// FILEDUMP: writes the file areas of FILECFG.DAT to 275DARU.OUT.
#include <string>

#include "common/banner.h"
#include "filedump/file_area_report.h"
#include "common/frame.h"
#include "common/platform.h"
#include "common/record_source.h"
#include "common/standard_options.h"

// What `filedump --help` writes first; the lookup, options and exit statuses
// that every report program shares follow it.
constexpr std::string_view Usage = R"(Usage: filedump [--help | --version]
Writes the file areas of a QuickBBS 2.75 board, read from FILECFG.DAT, as a
plain-text report to 275DARU.OUT in the current directory (an older
275DARU.OUT is replaced), and shows a banner on standard output. QUICKCFG.DAT
must be found and open as well, though nothing is read from it.
)";

namespace {

constexpr std::string_view Title = "FILEDUMP  -  FILES 2.75 OUTPUT CREATER";
constexpr std::string_view ClosingLine = "   That is all of the files with Names listed in it...!";
constexpr std::string_view ThankYouLine =
    "   Thank you for using FILEDUMP - Files Output Program for Quickbbs 2.75 !";

constexpr qbbs::FailureTexts Failures{
    .notFound = " not found in current directory or QUICKBBS environment path!",
    .aborting = "   * Aborting program",
    .notFoundOn = qbbs::MessageStream::Console,
    .leadingLineEndOn = qbbs::MessageStream::Console,
    .readError = "Error reading file - ",
    .readErrorOn = qbbs::MessageStream::Console,
    .trailingLineEndOn = qbbs::MessageStream::Console,
};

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
void CloseAreaFile(qbbs::Frame& frame, qbbs::ConfigFile& areaFile) {
  const std::string path = areaFile.Path();
  if (const qbbs::platform::Status closed = areaFile.Close(); !closed) {
    frame.CannotError(qbbs::platform::WriteFailedError, "close", path, closed.Error());
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  qbbs::AnswerStandardOptions(argc, argv, "filedump", Usage);
  qbbs::Frame frame(Failures, qbbs::platform::ConfigSharing::DenyNone);
  // A closed standard output ends the run here, before the screen is cleared.
  frame.OpenConsole();
  frame.CheckStartUp();
  frame.ClearScreen();
  frame.CreateReport("275DARU.OUT", {"QUICKCFG.DAT", "FILECFG.DAT"});
  frame.CheckStartUp();
  // QUICKCFG.DAT must be found and open, but nothing is read from it; it
  // stays open until the end of the run.
  const qbbs::ConfigFile configFile = frame.LocateConfigFile("QUICKCFG.DAT");
  qbbs::ConfigFile areaFile = frame.LocateConfigFile("FILECFG.DAT");

  frame.Report().EndLine();
  qbbs::WriteScreenBanner(frame.Console(), {Title, 13, 3});
  WriteReportBanner(frame.Report());

  if (!qbbs::WriteAllFileAreas(frame.Report(), areaFile)) frame.ReportReadError(areaFile.Path());

  frame.Report().Line(ClosingLine);
  frame.Report().EndLine();
  frame.Console().Line(ThankYouLine);
  frame.Report().Line(ThankYouLine);
  frame.Console().Line(" ");

  frame.CloseReport();
  CloseAreaFile(frame, areaFile);
  frame.CloseConsole();
  frame.End();
}

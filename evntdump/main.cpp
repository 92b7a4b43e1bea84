// EVNTDUMP: writes the event schedule of EVENTCFG.DAT to 275VORAR.OUT.
#include <string>

#include "banner.h"
#include "event_table.h"
#include "frame.h"
#include "record_source.h"
#include "standard_options.h"

// What `evntdump --help` writes.
constexpr std::string_view Usage = R"(Usage: evntdump [--help | --version]
Writes the event schedule of a QuickBBS 2.75 board, read from EVENTCFG.DAT,
as a plain-text table to 275VORAR.OUT in the current directory (an older
275VORAR.OUT is replaced), and shows a banner on standard output.
QUICKCFG.DAT must be found as well, though nothing is read from it.

Each file is looked for in the current directory, then in the folder named
by the environment variable QUICKBBS (unset or empty: the root folder); its
name may be in any letter case. A file that cannot be opened for reading and
writing counts as not found; no configuration file is ever changed.

  --help     show this text and exit
  --version  show the version and exit
Any other command line is ignored: the run is the same as without one.

Exit status: 0 the report is complete; 1 a configuration file was not found
or could not be read; 3, 4 or 5 the report could not be created; 4 too many
open files; 5 the report is a configuration file or standard output; 6
standard output was closed; 101 a write failed; 203 out of memory.

For the report's contents, see man evntdump.
)";

namespace {

constexpr std::string_view Title = "TABDUMP  -  FILES 2.75 OUTPUT CREATER";

// Every line of both failure exits goes to the display.
constexpr qbbs::FailureTexts Failures{
    .notFound = "   not found in current directory or QUICKBBS environment path!",
    .aborting = "      * Aborting program",
    .notFoundOn = qbbs::MessageStream::Screen,
    .leadingLineEndOn = qbbs::MessageStream::Screen,
    .readError = "        Error reading file - ",
    .readErrorOn = qbbs::MessageStream::Screen,
    .trailingLineEndOn = qbbs::MessageStream::Screen,
};

// The report copy of the banner, two columns left of the screen copy.
void WriteReportBanner(qbbs::TextStream& report) {
  report.Line(qbbs::TitleLine(12, Title));
  report.EndLine();
  report.Line(qbbs::CopyrightLine(8));
  report.Line(qbbs::RuleLine(7));
  report.EndLine();
}

}  // namespace

int main(int argc, char* argv[]) {
  qbbs::AnswerStandardOptions(argc, argv, "evntdump", Usage);
  // Configuration files are opened in the default mode, sharing nothing.
  qbbs::Frame frame(Failures, qbbs::platform::ConfigSharing::Exclusive);
  frame.ClearScreen();
  frame.OpenConsole();
  frame.CreateReport("275VORAR.OUT", {"QUICKCFG.DAT", "EVENTCFG.DAT"});
  // A closed standard output ends the run here, after the report is made
  // (emptying an older one).
  frame.CheckStartUp();
  frame.LocateConfigFile("QUICKCFG.DAT");  // must be present; never read
  const std::string eventPath = frame.LocateConfigFile("EVENTCFG.DAT");

  frame.Report().EndLine();
  qbbs::WriteScreenBanner(frame.Console(), {Title, 14, 3});
  WriteReportBanner(frame.Report());

  auto eventFile = frame.OpenConfigFile(eventPath);
  if (!eventFile) frame.ReportReadError(eventPath);
  frame.Screen().EndLine();
  if (!qbbs::WriteEventTable(frame.Report(), *eventFile)) frame.ReportReadError(eventPath);
  frame.Report().EndLine();

  frame.CloseReport();
  frame.CloseConsole();
  frame.End();
}

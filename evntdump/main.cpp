// EVNTDUMP: writes the event schedule of EVENTCFG.DAT to 275VORAR.OUT.
#include <string_view>

#include "board/board_files.h"
#include "common/frame.h"
#include "common/record_source.h"
#include "common/standard_options.h"
#include "evntdump/evntdump_report.h"

// What `evntdump --help` writes first; the lookup, options and exit statuses
// that every report program shares follow it.
constexpr std::string_view Usage = R"(Usage: evntdump [-h | --help | -V | --version]
Writes the event schedule of a QuickBBS 2.75 board, read from EVENTCFG.DAT,
as a plain-text table to 275VORAR.OUT in the current directory (an older
275VORAR.OUT is replaced), and shows a banner on standard output.
QUICKCFG.DAT must be found as well, though nothing is read from it.
)";

namespace {

// Every line of both failure exits goes to the display.
constexpr qbbs::FailureTexts Failures{
    .program = "evntdump",
    .notFound = "   not found in current directory or QUICKBBS environment path!",
    .aborting = "      * Aborting program",
    .notFoundOn = qbbs::MessageStream::Screen,
    .leadingLineEndOn = qbbs::MessageStream::Screen,
    .readError = "        Error reading file - ",
    .readErrorOn = qbbs::MessageStream::Screen,
    .trailingLineEndOn = qbbs::MessageStream::Screen,
};

}  // namespace

int main(int argc, char* argv[]) {
  qbbs::AnswerStandardOptions(argc, argv, "evntdump", Usage);
  // Configuration files are opened in the default mode, sharing nothing.
  qbbs::Frame frame(Failures, qbbs::platform::ConfigSharing::Exclusive);
  frame.ClearScreen();
  frame.OpenConsole();
  frame.CreateReport("275VORAR.OUT", qbbs::BoardFileNames);
  // A closed standard output ends the run here, after the report is made
  // (emptying an older one).
  frame.CheckStartUp();
  frame.LocateConfigFile(qbbs::SystemConfigFile.name);  // must be present; closed at once, never read
  qbbs::ConfigFile eventFile = frame.LocateConfigFile(qbbs::EventFile.name);

  if (!qbbs::WriteEvntdumpReport(frame.Console(), frame.Screen(), frame.Report(), eventFile)) {
    frame.ReportReadError(eventFile.Path());
  }

  frame.CloseReport();
  frame.CloseConsole();
  frame.End();
}

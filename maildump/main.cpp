// MAILDUMP: writes the message areas of MSGCFG.DAT to 275ZOZ.OUT.
#include <string_view>

#include "board/board_files.h"
#include "common/frame.h"
#include "common/record_source.h"
#include "common/standard_options.h"
#include "maildump/maildump_report.h"

// What `maildump --help` writes first; the lookup, options and exit statuses
// that every report program shares follow it.
constexpr std::string_view Usage = R"(Usage: maildump [-h | --help | -V | --version]
Writes the message areas of a QuickBBS 2.75 board, read from MSGCFG.DAT, as
a plain-text report to 275ZOZ.OUT in the current directory (an older
275ZOZ.OUT is replaced), and shows a banner on standard output.
)";

namespace {

constexpr qbbs::FailureTexts Failures{
    .program = "maildump",
    .notFound = "        not found in current directory or QUICKBBS environment path!",
    .aborting = "           * Aborting program",
    .notFoundOn = qbbs::MessageStream::Console,
    .leadingLineEndOn = qbbs::MessageStream::Console,
    .readError = "               Error reading file - ",
    .readErrorOn = qbbs::MessageStream::Console,
    .trailingLineEndOn = qbbs::MessageStream::Console,
};

}  // namespace

int main(int argc, char* argv[]) {
  qbbs::AnswerStandardOptions(argc, argv, "maildump", Usage);
  // Configuration files are shared, denying other programs nothing. The
  // display's character-output service is a DOS setting: the display is
  // always written through the terminal, so there is nothing to set.
  qbbs::Frame frame(Failures, qbbs::platform::ConfigSharing::DenyNone);
  frame.ClearScreen();
  frame.CreateReport("275ZOZ.OUT", qbbs::BoardFileNames);
  frame.OpenConsole();
  // A failed create or a closed standard output ends the run here, after
  // the report is made.
  frame.CheckStartUp();
  frame.Screen().EndLine();
  qbbs::ConfigFile msgAreaFile = frame.LocateConfigFile(qbbs::MsgAreaFile.name);

  if (!qbbs::WriteMaildumpReport(frame.Console(), frame.Screen(), frame.Report(), msgAreaFile)) {
    frame.ReportReadError(msgAreaFile.Path());
  }
  frame.CloseReport();
  frame.CloseConsole();
  frame.End();
}

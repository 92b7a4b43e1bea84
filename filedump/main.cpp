// FILEDUMP: writes the file areas of FILECFG.DAT to 275DARU.OUT.
#include "board/board_files.h"
#include "common/frame.h"
#include "common/platform.h"
#include "common/record_source.h"
#include "common/runtime_error.h"
#include "common/standard_options.h"
#include "filedump/filedump_report.h"

// What `filedump --help` writes first; the lookup, options and exit statuses
// that every report program shares follow it.
constexpr std::string_view Usage = R"(Usage: filedump [-h | --help | -V | --version]
Writes the file areas of a QuickBBS 2.75 board, read from FILECFG.DAT, as a
plain-text report to 275DARU.OUT in the current directory (an older
275DARU.OUT is replaced), and shows a banner on standard output. QUICKCFG.DAT
must be found and open as well, though nothing is read from it.
)";

namespace {

constexpr qbbs::FailureTexts Failures{
    .program = "filedump",
    .notFound = " not found in current directory or QUICKBBS environment path!",
    .aborting = "   * Aborting program",
    .notFoundOn = qbbs::MessageStream::Console,
    .leadingLineEndOn = qbbs::MessageStream::Console,
    .readError = "Error reading file - ",
    .readErrorOn = qbbs::MessageStream::Console,
    .trailingLineEndOn = qbbs::MessageStream::Console,
};

// A failed close of the area file ends the run like a failed close of a
// stream.
void CloseAreaFile(qbbs::Frame& frame, qbbs::ConfigFile& areaFile) {
  if (const qbbs::platform::Status closed = areaFile.Close(); !closed) {
    frame.CannotError(qbbs::WriteFailedError, "close", areaFile.Path(), closed.Error());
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
  frame.CreateReport("275DARU.OUT", qbbs::BoardFileNames);
  frame.CheckStartUp();
  // QUICKCFG.DAT must be found and open, but nothing is read from it; it
  // stays open until the end of the run.
  const qbbs::ConfigFile configFile = frame.LocateConfigFile(qbbs::SystemConfigFile.name);
  qbbs::ConfigFile areaFile = frame.LocateConfigFile(qbbs::FileAreaFile.name);

  if (!qbbs::WriteFiledumpReport(frame.Console(), frame.Report(), areaFile)) frame.ReportReadError(areaFile.Path());

  frame.CloseReport();
  CloseAreaFile(frame, areaFile);
  frame.CloseConsole();
  frame.End();
}

// CONFDUMP: writes the system configuration of QUICKCFG.DAT to 275ZIV.OUT.
#include <optional>
#include <string_view>

#include "board/board_files.h"
#include "board/config_record.h"
#include "common/frame.h"
#include "common/record_source.h"
#include "common/standard_options.h"
#include "confdump/confdump_report.h"

// What `confdump --help` writes first; the lookup, options and exit statuses
// that every report program shares follow it.
constexpr std::string_view Usage = R"(Usage: confdump [-h | --help | -V | --version]
Writes the system configuration of a QuickBBS 2.75 board, read from
QUICKCFG.DAT, as a plain-text report to 275ZIV.OUT in the current directory
(an older 275ZIV.OUT is replaced), and shows a banner on standard output.
)";

namespace {

constexpr qbbs::FailureTexts Failures{
    .program = "confdump",
    .notFound = " not found in current directory or QUICKBBS environment path!",
    .aborting = "   * Aborting program",
    .notFoundOn = qbbs::MessageStream::Console,
    .leadingLineEndOn = qbbs::MessageStream::Console,
    .readError = "Error reading file - ",
    .readErrorOn = qbbs::MessageStream::Screen,
    .trailingLineEndOn = qbbs::MessageStream::Console,
};

// Reads record 0 of the file found and closes it; nothing when either
// fails.
std::optional<qbbs::ConfigRecord> ReadConfigFile(qbbs::ConfigFile& file) {
  std::optional<qbbs::ConfigRecord> record = qbbs::ReadConfigRecord(file);
  if (!file.Close()) return std::nullopt;
  return record;
}

}  // namespace

int main(int argc, char* argv[]) {
  qbbs::AnswerStandardOptions(argc, argv, "confdump", Usage);
  qbbs::Frame frame(Failures, qbbs::platform::ConfigSharing::DenyNone);
  frame.ClearScreen();
  frame.OpenConsole();
  frame.CheckStartUp();
  frame.CreateReport("275ZIV.OUT", qbbs::BoardFileNames);  // a failure surfaces at the next check
  frame.CheckStartUp();
  frame.Console().EndLine();
  qbbs::ConfigFile configFile = frame.LocateConfigFile(qbbs::SystemConfigFile.name);

  const std::optional<qbbs::ConfigRecord> record = ReadConfigFile(configFile);
  if (!record) frame.ReportReadError(configFile.Path());

  qbbs::WriteConfdumpReport(frame.Console(), frame.Report(), *record);

  frame.CloseReport();
  frame.CloseConsole();
  frame.End();
}

// CONFDUMP: writes the system configuration of QUICKCFG.DAT to 275ZIV.OUT.
#include <optional>
#include <string>

#include "board/config_record.h"
#include "confdump/confdump_report.h"
#include "common/frame.h"
#include "common/record_source.h"
#include "common/standard_options.h"

// What `confdump --help` writes first; the lookup, options and exit statuses
// that every report program shares follow it.
constexpr std::string_view Usage = R"(Usage: confdump [--help | --version]
Writes the system configuration of a QuickBBS 2.75 board, read from
QUICKCFG.DAT, as a plain-text report to 275ZIV.OUT in the current directory
(an older 275ZIV.OUT is replaced), and shows a banner on standard output.
)";

namespace {

constexpr qbbs::FailureTexts Failures{
    .notFound = " not found in current directory or QUICKBBS environment path!",
    .aborting = "   * Aborting program",
    .notFoundOn = qbbs::MessageStream::Console,
    .leadingLineEndOn = qbbs::MessageStream::Console,
    .readError = "Error reading file - ",
    .readErrorOn = qbbs::MessageStream::Screen,
    .trailingLineEndOn = qbbs::MessageStream::Console,
};

// Opens the file, reads record 0 and closes it again; nothing when any of
// the three fails.
std::optional<qbbs::ConfigRecord> ReadConfigFile(const qbbs::Frame& frame, const std::string& path) {
  auto file = frame.OpenConfigFile(path);
  if (!file) return std::nullopt;
  std::optional<qbbs::ConfigRecord> record = qbbs::ReadConfigRecord(*file);
  bool closed = file->Close();
  if (!closed) return std::nullopt;
  return record;
}

}  // namespace

int main(int argc, char* argv[]) {
  qbbs::AnswerStandardOptions(argc, argv, "confdump", Usage);
  qbbs::Frame frame(Failures, qbbs::platform::ConfigSharing::DenyNone);
  frame.ClearScreen();
  frame.OpenConsole();
  frame.CheckStartUp();
  frame.CreateReport("275ZIV.OUT", {"QUICKCFG.DAT"});  // a failure surfaces at the next check
  frame.CheckStartUp();
  frame.Console().EndLine();
  const std::string configPath = frame.LocateConfigFile("QUICKCFG.DAT");

  const std::optional<qbbs::ConfigRecord> record = ReadConfigFile(frame, configPath);
  if (!record) frame.ReportReadError(configPath);

  qbbs::WriteConfdumpReport(frame.Console(), frame.Report(), *record);

  frame.CloseReport();
  frame.CloseConsole();
  frame.End();
}

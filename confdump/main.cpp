// CONFDUMP: writes the system configuration of QUICKCFG.DAT to 275ZIV.OUT.
#include <optional>
#include <string>

#include "common/banner.h"
#include "board/config_record.h"
#include "confdump/config_sections.h"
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

constexpr std::string_view Title = "CONFDUMP  -  CONFIG 2.75 OUTPUT CREATER";

constexpr qbbs::FailureTexts Failures{
    .notFound = " not found in current directory or QUICKBBS environment path!",
    .aborting = "   * Aborting program",
    .notFoundOn = qbbs::MessageStream::Console,
    .leadingLineEndOn = qbbs::MessageStream::Console,
    .readError = "Error reading file - ",
    .readErrorOn = qbbs::MessageStream::Screen,
    .trailingLineEndOn = qbbs::MessageStream::Console,
};

// The report copy of the banner: one column left of the screen's title.
void WriteReportBanner(qbbs::TextStream& report) {
  report.EndLine();
  report.Line(qbbs::TitleLine(11, Title));
  report.EndLine();
  report.EndLine();
  report.Line(qbbs::CopyrightLine(10));
  report.Line(qbbs::RuleLine());
  report.EndLine();
  report.EndLine();
}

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
  frame.CreateReport("275ZIV.OUT", {"QUICKCFG.DAT"});  // a failure surfaces at the next check
  frame.CheckStartUp();
  frame.Console().EndLine();
  qbbs::ConfigFile configFile = frame.LocateConfigFile("QUICKCFG.DAT");

  const std::optional<qbbs::ConfigRecord> record = ReadConfigFile(configFile);
  if (!record) frame.ReportReadError(configFile.Path());

  qbbs::WriteScreenBanner(frame.Console(), {Title, 12, 2});
  WriteReportBanner(frame.Report());
  qbbs::WriteConfigSections(frame.Report(), *record);

  frame.Console().Line("  Thank you for using CONFDUMP - Config Output Program for Qucikbbs 2.76 !");
  frame.Report().Line("  Thank you for using CONFDUMP - Config Output Program for Quickbbs 2.76 !");
  frame.Console().EndLine();

  frame.CloseReport();
  frame.CloseConsole();
  frame.End();
}

// CONFDUMP: writes the system configuration of QUICKCFG.DAT to 275ZIV.OUT.
#include <optional>
#include <string>

#include "banner.h"
#include "config_record.h"
#include "config_sections.h"
#include "frame.h"
#include "record_source.h"

namespace {

constexpr std::string_view Title = "CONFDUMP  -  CONFIG 2.75 OUTPUT CREATER";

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

// Opens the file, reads record 0 and closes it again; nothing when any of
// the three fails.
std::optional<qbbs::ConfigRecord> ReadConfigFile(const std::string& path) {
  auto file = qbbs::ConfigFile::Open(path);
  if (!file) return std::nullopt;
  std::optional<qbbs::ConfigRecord> record = qbbs::ReadConfigRecord(*file);
  bool closed = file->Close();
  if (!closed) return std::nullopt;
  return record;
}

}  // namespace

int main() {
  qbbs::Frame frame(qbbs::ConfdumpTexts);
  frame.ClearScreen();
  frame.OpenConsole();
  frame.CreateReport("275ZIV.OUT", {"QUICKCFG.DAT"});
  frame.Console().EndLine();
  const std::string configPath = frame.LocateConfigFile("QUICKCFG.DAT");

  const std::optional<qbbs::ConfigRecord> record = ReadConfigFile(configPath);
  if (!record) frame.ReportReadError(configPath);

  qbbs::WriteScreenBanner(frame.Console(), {Title, 12, 2});
  WriteReportBanner(frame.Report());
  qbbs::WriteConfigSections(*record, frame.Report());

  frame.Console().Line("  Thank you for using CONFDUMP - Config Output Program for Qucikbbs 2.76 !");
  frame.Report().Line("  Thank you for using CONFDUMP - Config Output Program for Quickbbs 2.76 !");
  frame.Console().EndLine();

  frame.CloseReport();
  frame.CloseConsole();
  frame.End();
}

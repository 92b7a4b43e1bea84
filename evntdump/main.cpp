// EVNTDUMP: writes the event schedule of EVENTCFG.DAT to 275VORAR.OUT.
#include <optional>
#include <string>
#include <utility>

#include "evntdump/evntdump_report.h"
#include "common/frame.h"
#include "common/record_source.h"
#include "common/standard_options.h"

// What `evntdump --help` writes first; the lookup, options and exit statuses
// that every report program shares follow it.
constexpr std::string_view Usage = R"(Usage: evntdump [--help | --version]
Writes the event schedule of a QuickBBS 2.75 board, read from EVENTCFG.DAT,
as a plain-text table to 275VORAR.OUT in the current directory (an older
275VORAR.OUT is replaced), and shows a banner on standard output.
QUICKCFG.DAT must be found as well, though nothing is read from it.
)";

namespace {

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

// Opens EVENTCFG.DAT when the report reaches the table; the file stays open
// until the end of the run, which releases it.
class EventFileOpening final : public qbbs::EventFileOpener {
 public:
  EventFileOpening(const qbbs::Frame& frame, const std::string& eventPath) : frame_(frame), eventPath_(eventPath) {}

  qbbs::RecordSource* OpenEvents() override {
    std::optional<qbbs::ConfigFile> opened = frame_.OpenConfigFile(eventPath_);
    if (!opened) return nullptr;
    return &file_.emplace(std::move(*opened));
  }

 private:
  const qbbs::Frame& frame_;
  const std::string& eventPath_;
  std::optional<qbbs::ConfigFile> file_;
};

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

  EventFileOpening eventFile(frame, eventPath);
  if (!qbbs::WriteEvntdumpReport(frame.Console(), frame.Screen(), frame.Report(), eventFile)) {
    frame.ReportReadError(eventPath);
  }

  frame.CloseReport();
  frame.CloseConsole();
  frame.End();
}

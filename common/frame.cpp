#include "frame.h"

#include <stdexcept>

#include "locate.h"
#include "platform.h"
#include "renderers.h"
#include "report_guard.h"
#include "run_exit.h"
#include "terminal_text.h"

namespace qbbs {
namespace {

constexpr std::string_view Bell = "\a";
constexpr int FailureStatus = 1;

TextStream DisplayStream() {
  platform::Display display = platform::OpenDisplay();
  return TextStream(display.fd, "the display", display.owned);
}

}  // namespace

Frame::Frame(const FailureTexts& texts)
    : texts_(texts), start_(platform::PrepareProcess()), screen_(DisplayStream()) {
  platform::SetConfigFileSharing(texts.configSharing);
  screen_.ShowBlocksAsUnicode(platform::ShowsUtf8(screen_.Descriptor()));
}

void Frame::ClearScreen() {
  if (!screen_.IsTerminal()) return;
  screen_.Flush();  // what was written before the clear is shown before it
  screen_.Write(platform::ClearDisplay(screen_.Descriptor()));
}

void Frame::OpenConsole() {
  if (start_.outputWasClosed) {
    RuntimeError(platform::ClosedOutputError, "standard output is closed");
  }
  console_.emplace(1, "standard output", true);
  console_->ShowBlocksAsUnicode(platform::ShowsUtf8(1));
  console_->SharesDisplayWith(screen_);
}

void Frame::CreateReport(std::string_view name, std::initializer_list<std::string_view> inputs) {
  std::string fileName(name);
  int fd = OpenGuardedReport(fileName, {inputs.begin(), inputs.size()});
  report_.emplace(fd, fileName, true);
}

TextStream& Frame::Console() {
  if (!console_) throw std::logic_error("the console is not open yet");
  return *console_;
}

TextStream& Frame::Report() {
  if (!report_) throw std::logic_error("the report is not created yet");
  return *report_;
}

TextStream& Frame::On(MessageStream which) {
  return which == MessageStream::Console ? Console() : Screen();
}

std::string Frame::LocateConfigFile(std::string_view name) {
  std::string path = FindConfigFile(name);
  if (!path.empty()) return path;
  TextStream& out = On(texts_.notFoundOn);
  out.EndLine();
  out.Write(name);
  out.Line(texts_.notFound);
  out.Write(Bell);
  out.Line(texts_.aborting);
  EndRun(FailureStatus);
}

void Frame::ReportReadError(std::string_view path) {
  On(texts_.leadingLineEndOn).EndLine();
  TextStream& error = On(texts_.readErrorOn);
  error.Write(Bell);
  error.Write(texts_.readError);
  error.Line(ShownOn(error.IsTerminal(), UpperCased(path)));
  On(texts_.trailingLineEndOn).EndLine();
  EndRun(FailureStatus);
}

void Frame::CloseReport() { Report().Close(); }

void Frame::CloseConsole() { Console().Close(); }

void Frame::End() { EndRun(0); }

}  // namespace qbbs

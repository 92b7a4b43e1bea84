#include "common/frame.h"

#include <cassert>
#include <cstdlib>

#include "common/locate.h"
#include "common/renderers.h"
#include "common/report_guard.h"
#include "common/runtime_error.h"
#include "common/terminal_text.h"

namespace qbbs {
namespace {

constexpr std::string_view Bell = "\a";
constexpr int FailureStatus = 1;

}  // namespace

Frame::Frame(const FailureTexts& texts, platform::ConfigSharing sharing)
    : texts_(texts),
      sharing_(sharing),
      start_(platform::PrepareProcess()),
      display_(platform::OpenDisplay()),
      screen_(display_.fd, "the display", display_.owned, *this) {
  screen_.ShowBlocksAsUnicode(platform::ShowsUtf8(screen_.Descriptor()));
  SetRunInProgress(this);
}

Frame::~Frame() { SetRunInProgress(nullptr); }

void Frame::ClearScreen() {
  if (!screen_.IsTerminal()) return;
  FlushHeld();  // what was written before the clear is shown before it
  screen_.Write(platform::ClearDisplay(screen_.Descriptor()));
}

void Frame::OpenConsole() {
  if (start_.outputWasClosed) {
    if (startUpError_ == 0) {
      startUpError_ = platform::ClosedOutputError;
      startUpFailure_ = "standard output is closed";
    }
    return;
  }
  console_.emplace(1, "standard output", true, *this);
  console_->ShowBlocksAsUnicode(platform::ShowsUtf8(1));
}

void Frame::CreateReport(std::string_view name, std::initializer_list<std::string_view> inputs) {
  std::string fileName(name);
  GuardedReport report = OpenGuardedReport(fileName, {inputs.begin(), inputs.size()});
  if (report.fd < 0) {
    if (startUpError_ == 0) {
      startUpError_ = report.errorNumber;
      startUpFailure_ = std::move(report.failure);
    }
    return;
  }
  report_.emplace(report.fd, fileName, true, *this);
}

void Frame::CheckStartUp() {
  if (startUpError_ != 0) RuntimeError(startUpError_, startUpFailure_);
}

TextStream& Frame::Console() {
  assert(console_ && "the console is opened and checked first");
  return *console_;
}

TextStream& Frame::Report() {
  assert(report_ && "the report is created and checked first");
  return *report_;
}

TextStream& Frame::On(MessageStream which) {
  return which == MessageStream::Console ? Console() : Screen();
}

std::string Frame::LocateConfigFile(std::string_view name) {
  std::string path = FindConfigFile(name, sharing_);
  if (!path.empty()) return path;
  TextStream& out = On(texts_.notFoundOn);
  out.EndLine();
  out.Write(name);
  out.Line(texts_.notFound);
  out.Write(Bell);
  out.Line(texts_.aborting);
  EndRun(FailureStatus);
}

std::optional<ConfigFile> Frame::OpenConfigFile(const std::string& path) const {
  return ConfigFile::Open(path, sharing_);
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

void Frame::EndRun(int status) {
  // Only one stream can hold text (StreamOrder), so one checked flush
  // gets everything out.
  FlushHeld();
  std::exit(status);
}

void Frame::RuntimeError(int number, std::string_view what) {
  FlushHeldQuietly();
  ExitWithRuntimeError(number, what);
}

}  // namespace qbbs

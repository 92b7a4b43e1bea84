#include "common/frame.h"

#include <cassert>
#include <cstdlib>

#include "common/cannot_message.h"
#include "common/locate.h"
#include "common/process_start.h"
#include "common/renderers.h"
#include "common/report_guard.h"
#include "common/runtime_error.h"

namespace qbbs {
namespace {

constexpr std::string_view Bell = "\a";
constexpr int FailureStatus = 1;

// Called by operator new when memory runs out: the run ends with the
// memory run-time error instead of an uncaught exception. Nothing here
// allocates: a fixed text, one write and _Exit.
void OutOfMemory() {
  (void)platform::WriteAll(2, "Runtime error 203: out of memory\r\n");
  std::_Exit(OutOfMemoryError);
}

}  // namespace

Frame::Frame(const FailureTexts& texts, platform::ConfigSharing sharing)
    : texts_(texts),
      sharing_(sharing),
      start_(StartProcess(OutOfMemory)),
      display_(platform::OpenDisplay()),
      screen_(display_.fd, "the display", display_.owned, *this) {
  terminals_.Know(display_.fd, display_.terminal);
  screen_.ShowBlocksAsUnicode(display_.terminal && TerminalsShowUtf8());
}

bool Frame::TerminalsShowUtf8() {
  if (!terminalsShowUtf8_) terminalsShowUtf8_ = platform::TerminalsShowUtf8();
  return *terminalsShowUtf8_;
}

void Frame::ClearScreen() {
  if (!display_.terminal) return;
  FlushHeld();  // what was written before the clear is shown before it
  screen_.Write(platform::ClearDisplay(display_));
}

void Frame::OpenConsole() {
  if (start_.outputWasClosed) {
    if (startUpError_ == 0) {
      startUpError_ = ClosedOutputError;
      startUpFailure_ = "standard output is closed";
    }
    return;
  }
  console_.emplace(1, "standard output", true, *this);
  console_->ShowBlocksAsUnicode(terminals_.IsTerminal(1) && TerminalsShowUtf8());
}

void Frame::CreateReport(std::string_view name, std::span<const std::string_view> inputNames) {
  std::string fileName(name);
  // Standard error takes the display's text where there is no terminal to
  // show it, and must then not be the report either.
  const OutputStream outputs[] = {{1, "standard output"}, {2, "standard error"}};
  const std::size_t checked = display_.fd == 2 ? 2 : 1;
  GuardedReport report = OpenGuardedReport(fileName, inputNames, {outputs, checked}, folders_, terminals_);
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

TextStream& Frame::On(MessageStream which) { return which == MessageStream::Console ? Console() : Screen(); }

void Frame::NotePassedOver(const std::vector<PassedOverFile>& passedOver) {
  // Where standard error shows the display's text, it holds that text
  // alone.
  if (passedOver.empty() || display_.fd == 2) return;
  // What the console holds goes out first, so that a shared terminal shows
  // the lines in the order they were written.
  FlushHeld();
  const bool terminal = terminals_.IsTerminal(2);
  std::string notes;
  for (const PassedOverFile& file : passedOver) {
    const std::string folder = file.folder.empty() ? "the current directory" : file.folder;
    notes.append(texts_.program)
        .append(": ")
        .append(ShownOn(terminal, file.name + " in " + folder))
        .append(" may not be written (")
        .append(platform::ErrorText(file.error))
        .append("), so it is not taken")
        .append(TextStream::LineEnd);
  }
  (void)platform::WriteAll(2, notes);
}

ConfigFile Frame::LocateConfigFile(std::string_view name) {
  FoundFile found = FindConfigFile(folders_, name, sharing_);
  NotePassedOver(found.passedOver);
  if (found.file) return std::move(*found.file);
  if (const std::optional<LookupFailure>& failure = found.failure) {
    CannotError(ResourceErrorNumber(failure->error), failure->action, failure->path, failure->error);
  }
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
  error.Line(ShownOn(terminals_.IsTerminal(error.Descriptor()), UpperCased(path)));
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

void Frame::CannotError(int number, std::string_view action, std::string_view path, int error) {
  RuntimeError(number, CannotMessage(action, path, platform::ErrorText(error), ErrorsOnTerminal()));
}

}  // namespace qbbs

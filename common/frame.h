// The frame every program runs in: its three output streams, the search for
// its configuration files and the ways its run ends.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/locate.h"
#include "common/platform.h"
#include "common/record_source.h"
#include "common/terminal_text.h"
#include "common/text_stream.h"

namespace qbbs {

enum class MessageStream { Console, Screen };

// What a program shows on its two failure exits, and where.
struct FailureTexts {
  std::string_view program;   // the program's name, which begins its notes on standard error
  std::string_view notFound;  // follows the file name
  std::string_view aborting;  // follows the bell
  MessageStream notFoundOn;
  MessageStream leadingLineEndOn;  // the read-error exit's first empty line
  std::string_view readError;      // follows the bell, precedes the path
  MessageStream readErrorOn;
  MessageStream trailingLineEndOn;
};

// The start-up steps are separate calls, so that each program takes them in
// its own order; a failure of OpenConsole or CreateReport is kept until the
// program checks (CheckStartUp), and the first one kept ends the run. The
// frame turns what the platform calls report into the run's ends: its
// messages, its run-time errors and their exit statuses. A run asks each
// thing once: whether a descriptor is a terminal, each folder's entries
// and each file's identity (shared by the report check and the lookup).
class Frame final : public StreamOrder {
 public:
  // Prepares the process, makes running out of memory end the run with
  // run-time error 203, and opens the display. Configuration files are
  // opened with `sharing`.
  Frame(const FailureTexts& texts, platform::ConfigSharing sharing);
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Clears the display when it is a terminal; redirected output never gets
  // escape codes.
  void ClearScreen();
  // Opens the console on standard output; a standard output that was closed
  // when the run started is a failure.
  void OpenConsole();
  // Creates the report in the current directory, emptying an older one. A
  // report that is standard output, standard error where it stands in for
  // the display, or a file of one of `inputNames` (all the board's files,
  // read by this program or not), and one that another process keeps
  // locked, is refused before anything is emptied (report_guard.h).
  void CreateReport(std::string_view name, std::span<const std::string_view> inputNames);
  // Ends the run with a run-time error when a start-up step failed.
  void CheckStartUp();

  TextStream& Console();
  TextStream& Screen() { return screen_; }
  TextStream& Report();

  // The configuration file `name`, found and opened with the program's
  // sharing mode; when it is in neither the current directory nor the
  // QUICKBBS directory, the not-found exit. A lookup that fails for lack of
  // descriptors or memory ends the run with that run-time error. Each file
  // of the name passed over, as it may not be written, is named on
  // standard error, unless standard error stands in for the display.
  ConfigFile LocateConfigFile(std::string_view name);
  // The read-error message naming `path` in capitals, exit status 1.
  [[noreturn]] void ReportReadError(std::string_view path);

  void CloseReport();
  void CloseConsole();
  // The normal end: whatever is still held is written out (checked), status 0.
  [[noreturn]] void End() { EndRun(0); }
  // "Runtime error N: what" on standard error, after whatever a stream still
  // holds (best effort: the run already fails); exit status N.
  [[noreturn]] void RuntimeError(int number, std::string_view what) override;
  // Run-time error `number` with "cannot ACTION PATH (the text of the C
  // library error number `error`)".
  [[noreturn]] void CannotError(int number, std::string_view action, std::string_view path, int error);
  bool ErrorsOnTerminal() override { return terminals_.IsTerminal(2); }

 private:
  TextStream& On(MessageStream which);
  // "PROGRAM: NAME in FOLDER may not be written (reason), so it is not
  // taken" for each of `passedOver`.
  void NotePassedOver(const std::vector<PassedOverFile>& passedOver);
  [[noreturn]] void EndRun(int status);
  // The locale's answer, asked of the system at most once.
  bool TerminalsShowUtf8();

  const FailureTexts& texts_;
  const platform::ConfigSharing sharing_;
  platform::StartState start_;
  TerminalAnswers terminals_;
  std::optional<bool> terminalsShowUtf8_;
  SearchFolders folders_;
  platform::Display display_;
  TextStream screen_;
  std::optional<TextStream> console_;
  std::optional<TextStream> report_;
  // The first start-up failure, until CheckStartUp.
  int startUpError_ = 0;
  std::string startUpFailure_;
};

}  // namespace qbbs

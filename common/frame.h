// The frame every program runs in: its three output streams, the search for
// its configuration files and the ways its run ends.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform.h"
#include "text_stream.h"

namespace qbbs {

enum class MessageStream { Console, Screen };

// What a program shows on its two failure exits, and where; and how it
// opens its configuration files.
struct FailureTexts {
  std::string_view notFound;  // follows the file name
  std::string_view aborting;  // follows the bell
  MessageStream notFoundOn;
  MessageStream leadingLineEndOn;  // the read-error exit's first empty line
  std::string_view readError;  // follows the bell, precedes the path
  MessageStream readErrorOn;
  MessageStream trailingLineEndOn;
  platform::ConfigSharing configSharing;
};

extern const FailureTexts ConfdumpTexts;
extern const FailureTexts MaildumpTexts;
extern const FailureTexts FiledumpTexts;
extern const FailureTexts EvntdumpTexts;

class Frame {
 public:
  // Prepares the process and opens the display.
  explicit Frame(const FailureTexts& texts);

  // Clears the display when it is a terminal; redirected output never gets
  // escape codes.
  void ClearScreen();
  // Opens the console on standard output; a run whose standard output was
  // closed ends here with a run-time error.
  void OpenConsole();
  // Creates the report in the current directory, emptying an older one; a
  // failure ends the run with a run-time error, and so does a report that
  // is one of the files named `inputs` or standard output (report_guard.h).
  void CreateReport(std::string_view name, std::initializer_list<std::string_view> inputs);

  TextStream& Console();
  TextStream& Screen() { return screen_; }
  TextStream& Report();

  // The path under which `name` is to be opened; when it is in neither the
  // current directory nor the QUICKBBS directory, the not-found exit.
  std::string LocateConfigFile(std::string_view name);
  // The read-error message naming `path` in capitals, exit status 1.
  [[noreturn]] void ReportReadError(std::string_view path);

  void CloseReport();
  void CloseConsole();
  // The normal end: everything still held reaches its stream, status 0.
  [[noreturn]] void End();

 private:
  TextStream& On(MessageStream which);

  const FailureTexts& texts_;
  platform::StartState start_;
  TextStream screen_;
  std::optional<TextStream> console_;
  std::optional<TextStream> report_;
};

}  // namespace qbbs

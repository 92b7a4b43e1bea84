#include "standard_options.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "banner.h"
#include "platform.h"
#include "runtime_error.h"

namespace qbbs {

std::string VersionText(std::string_view program) {
  std::string text(program);
  text.append(" ").append(ProgramVersion).append("\n");
  text.append(PackageName).append(": reports of a QuickBBS 2.75 board's configuration files\n");
  text.append(CopyrightNotice).append("\n");
  text.append("License MIT: <https://opensource.org/licenses/MIT>\n");
  text.append("This is free software: you are free to change and redistribute it.\n");
  text.append("There is NO WARRANTY, to the extent permitted by law.\n");
  return text;
}

void AnswerStandardOptions(int argc, const char* const argv[], std::string_view program, std::string_view usage) {
  if (argc != 2) return;
  const std::string_view option = argv[1];
  std::string text;
  if (option == "--help") {
    text = usage;
  } else if (option == "--version") {
    text = VersionText(program);
  } else {
    return;
  }
  if (!platform::WriteAll(1, text)) {
    const int error = errno;
    // Nothing has been opened yet, so a closed standard output is still
    // closed here.
    ExitWithRuntimeError(error == EBADF ? platform::ClosedOutputError : platform::WriteFailedError,
                         "cannot write to standard output (" + platform::ErrorText(error) + ")");
  }
  std::exit(0);
}

}  // namespace qbbs

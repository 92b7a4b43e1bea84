/*
 * Answers a lone help or version option and otherwise lets the run go on. AnswerStandardOptions
 * builds the whole text first, writes it to descriptor 1 in one call and exits. The help is put
 * together from the caller's usage, a shared paragraph, the exit statuses and a pointer to the
 * manual.
 */
#include "common/standard_options.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/banner.h"
#include "common/cannot_message.h"
#include "common/exit_status_help.h"
#include "common/platform.h"
#include "common/runtime_error.h"

namespace qbbs {

namespace {

// The raw string opens with a line break, which follows the caller's usage, and closes with an
// empty line that sets off the exit statuses.
constexpr std::string_view SharedHelp = R"(
Each file is looked for in the current directory, then in the folder named
by the environment variable QUICKBBS (unset or empty: the root folder); its
name may be in any letter case. A file that cannot be opened for reading and
writing counts as not found; no configuration file is ever changed.

  --help     show this text and exit
  --version  show the version and exit
Any other command line is ignored: the run is the same as without one.

)";

}  // namespace

std::string VersionText(std::string_view program, std::string_view about) {
  std::string text(program);
  text.append(" ").append(ProgramVersion).append("\n");
  text.append(PackageName).append(": ").append(about).append("\n");
  text.append(CopyrightNotice).append("\n");
  text.append("License MIT: <https://opensource.org/licenses/MIT>\n");
  text.append("This is free software: you are free to change and redistribute it.\n");
  text.append("There is NO WARRANTY, to the extent permitted by law.\n");
  return text;
}

std::string ReportProgramHelp(std::string_view program) {
  std::string text(SharedHelp);
  text.append(ExitStatusHelp);
  text.append("\nFor the report's contents, see man ").append(program).append(".\n");
  return text;
}

void AnswerStandardOptions(int argc, const char* const argv[], std::string_view program, std::string_view usage) {
  // argc counts the program name too, so 2 means one argument; `--help x` gives 3 and is ignored
  // as a whole.
  if (argc != 2) return;
  const std::string_view option = argv[1];
  std::string text;
  if (option == "--help") {
    text = std::string(usage).append(ReportProgramHelp(program));
  } else if (option == "--version") {
    text = VersionText(program);
  } else {
    return;
  }
  if (const platform::Status written = platform::WriteAll(1, text); !written) {
    // Only EBADF ends the run with 6; a full disk, for example, ends it with 101.
    const int error = written.Error();
    // Nothing has been opened yet, so a closed standard output is still
    // closed here.
    ExitWithRuntimeError(
        error == EBADF ? ClosedOutputError : WriteFailedError,
        CannotMessage("write to", "standard output", platform::ErrorText(error), platform::IsTerminal(2)));
  }
  std::exit(0);
}

}  // namespace qbbs

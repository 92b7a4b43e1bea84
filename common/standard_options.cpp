#include "common/standard_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <string>

#include "common/banner.h"
#include "common/cannot_message.h"
#include "common/exit_status_help.h"
#include "common/platform.h"
#include "common/runtime_error.h"
#include "common/terminal_text.h"

namespace qbbs {

namespace {

constexpr std::string_view SharedHelp = R"(
Each file is looked for in the current directory, then in the folder named
by the environment variable QUICKBBS (unset or empty: the root folder); its
name may be in any letter case. A file that cannot be opened for reading and
writing counts as not found; no configuration file is ever changed.

  -h, --help     show this text and exit
  -V, --version  show the version and exit
Any other command line is refused with exit status 2 before anything is
done: no report is created or emptied and no file is looked for.

)";

static_assert(std::find(ListedExitStatuses.begin(), ListedExitStatuses.end(), WrongUseStatus) !=
                  ListedExitStatuses.end(),
              "the status of a refused command line is listed in common/exit_statuses.txt");

bool AsksForHelp(std::string_view word) { return word == "--help" || word == "-h"; }
bool AsksForVersion(std::string_view word) { return word == "--version" || word == "-V"; }

// The argument of `arguments` (the command line after the program's name)
// that makes it one the program does not take: the first that is no option,
// or the one after an option, which stands alone.
std::string_view RefusedArgument(std::span<const char* const> arguments) {
  const std::string_view first = arguments[0];
  const bool option = AsksForHelp(first) || AsksForVersion(first);
  return option && arguments.size() > 1 ? std::string_view(arguments[1]) : first;
}

// One line on standard error: the usage line and what was refused. A
// standard error that cannot be written leaves the status to tell.
[[noreturn]] void RefuseCommandLine(std::span<const char* const> arguments, std::string_view usage) {
  const std::string_view usageLine = usage.substr(0, usage.find('\n'));
  std::string line(usageLine);
  line.append(" (no other argument is read: \"")
      .append(ShownOn(platform::IsTerminal(2), RefusedArgument(arguments)))
      .append("\")\n");
  (void)platform::WriteAll(2, line);
  std::exit(WrongUseStatus);
}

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
#ifdef _WIN32
  // The Windows zip holds the pages as text beside the programs.
  text.append("\nFor the report's contents, see man\\").append(program).append(".txt, in the folder of ");
  text.append(program).append(".exe.\n");
#else
  text.append("\nFor the report's contents, see man ").append(program).append(".\n");
#endif
  return text;
}

void AnswerStandardOptions(int argc, const char* const argv[], std::string_view program, std::string_view usage) {
  if (argc < 2) return;
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  if (arguments.size() != 1) RefuseCommandLine(arguments, usage);
  const std::string_view option = arguments[0];
  std::string text;
  if (AsksForHelp(option)) {
    text = std::string(usage).append(ReportProgramHelp(program));
  } else if (AsksForVersion(option)) {
    text = VersionText(program);
  } else {
    RefuseCommandLine(arguments, usage);
  }
  if (const platform::Status written = platform::WriteAll(1, text); !written) {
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

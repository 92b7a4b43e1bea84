// The two options every program answers, as GNU programs do: a command line
// of exactly `--help` (or `-h`) or exactly `--version` (or `-V`). The
// programs read no other argument, so any other command line is refused
// before anything is touched: a mistyped option or a folder given as an
// argument would otherwise be an ordinary run, which empties the report
// kept in the current directory.
#pragma once

#include <string>
#include <string_view>

namespace qbbs {

inline constexpr std::string_view PackageName = "qbbs-config-dump";

// The text `--version` writes for `program`, whose line naming the package
// says what it is `about`.
std::string VersionText(std::string_view program,
                        std::string_view about = "reports of a QuickBBS 2.75 board's configuration files");

// What every report program's `--help` says after its own paragraph: where
// the files are looked for, the options, the exit statuses and the manual.
std::string ReportProgramHelp(std::string_view program);

// Status of a command line that is refused.
inline constexpr int WrongUseStatus = 2;

// When the whole command line is `--help` or `-h`, `--version` or `-V`,
// writes `usage` with ReportProgramHelp, or the version text, on standard
// output and ends the program with status 0, before anything else is
// touched: no file, no screen, no display. A failed write ends it with a
// run-time error instead. Any other argument ends it with status 2 and one
// line on standard error: the first line of `usage` and the argument
// refused. No argument at all returns at once.
void AnswerStandardOptions(int argc, const char* const argv[], std::string_view program, std::string_view usage);

}  // namespace qbbs

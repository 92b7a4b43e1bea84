// The two options every program answers, as GNU programs do: a command line
// of exactly `--help` or exactly `--version`. Nothing else on a command line
// means anything; the programs run the same with or without it.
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

// When the whole command line is `--help` or `--version`, writes `usage`
// with ReportProgramHelp, or the version text, on standard output and ends the program with status 0,
// before anything else is touched: no file, no screen, no display. A failed
// write ends it with a run-time error instead. Any other command line
// returns at once.
void AnswerStandardOptions(int argc, const char* const argv[], std::string_view program, std::string_view usage);

}  // namespace qbbs

// The report programs' run-time errors: their numbers, which system errors
// give which, and the exit with "Runtime error N: what" on standard error
// and exit status N.
#pragma once

#include <string_view>

namespace qbbs {

// The run-time error numbers a report program's run ends with, in the DOS
// numbering that batch files test.
// Standard output was closed when the run started ("invalid handle").
inline constexpr int ClosedOutputError = 6;
// A write, flush or close failed.
inline constexpr int WriteFailedError = 101;
// An open failed for lack of file descriptors ("too many open files").
inline constexpr int TooManyOpenFilesError = 4;
// The report is one of the board's files, standard output or the display
// ("access denied").
inline constexpr int ReportIsInputError = 5;
// Another process held the report for longer than a run waits ("lock
// violation").
inline constexpr int ReportLockedError = 33;
// Memory ran out (the "heap overflow" run-time error of the DOS compilers).
inline constexpr int OutOfMemoryError = 203;

// The run-time error for a step that failed with the C library error number
// `error` for lack of descriptors or memory; 0 for any other.
int ResourceErrorNumber(int error);
// The run-time error for a report that could not be created or emptied,
// with the system's own error code `systemError`.
int CreateErrorNumber(int systemError);

// Writes the message and ends the process. It allocates nothing, so that it
// can report a failed allocation too; an overlong `what` is cut.
[[noreturn]] void ExitWithRuntimeError(int number, std::string_view what) noexcept;

}  // namespace qbbs

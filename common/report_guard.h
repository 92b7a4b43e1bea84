// Making the report ready for a run without harming anything else: it is
// opened without being emptied, checked against the files the run reads
// and its standard output, taken for the run, and only then emptied.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qbbs {

class SearchFolders;
class TerminalAnswers;

// The report made ready, or the run-time error that the run is to end with.
struct GuardedReport {
  int fd = -1;
  int errorNumber = 0;  // when fd is -1
  std::string failure;
};

// A stream of the run that the report must not be: standard output, and
// standard error where it stands in for the display.
struct OutputStream {
  int fd;
  std::string_view name;
};

// Opens the report `name` in the current directory and empties it. It is
// refused, before anything is written or emptied, when it cannot be
// created, when it is the same file as one of `outputs` or as any entry of
// the run's two folders (`folders`: the current directory and the QUICKBBS
// directory) whose name is one of `inputNames` (the board's files) in any
// mix of capitals and small letters, or when another process holds it for
// longer than a run waits (five seconds). Paths in a failure are shown as
// they are to appear on standard error (`terminals`).
GuardedReport OpenGuardedReport(const std::string& name, std::span<const std::string_view> inputNames,
                                std::span<const OutputStream> outputs, SearchFolders& folders,
                                TerminalAnswers& terminals);

}  // namespace qbbs

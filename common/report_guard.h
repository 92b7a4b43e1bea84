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

// Opens the report `name` in the current directory and empties it. It is
// refused, before anything is written or emptied, when it cannot be
// created, or when it is the same file as standard output or as any entry
// of the run's two folders (`folders`: the current directory and the
// QUICKBBS directory) whose name is one of `inputNames` in any mix of
// capitals and small letters. While another run holds the report, this one
// waits for it. Paths in a failure are shown as they are to appear on
// standard error (`terminals`).
GuardedReport OpenGuardedReport(const std::string& name, std::span<const std::string_view> inputNames,
                                SearchFolders& folders, TerminalAnswers& terminals);

}  // namespace qbbs

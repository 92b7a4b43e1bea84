// How qbbsconf writes: its messages to standard error, each line
// "qbbsconf: " and the message with its control characters escaped (it
// carries texts of the document, file names and words of the command
// line), and its output to standard output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qbbs {

// Writes `text` to standard error as it is, in one write. A standard error
// that cannot be written has nowhere to say so; the exit status still tells.
void ToStandardError(std::string_view text);

// "qbbsconf: MESSAGE\n" for each of `problems`, in one write; returns
// `status`.
int Complain(const std::vector<std::string>& problems, int status);

// A command line that qbbsconf cannot take: the problem, with where to
// read how it is used; returns the status of wrong use.
int UsageError(const std::string& problem);

// Standard output, and whether it was closed when the run started: its
// descriptor then holds the null device, where everything written would be
// lost.
class StandardOutput {
 public:
  explicit StandardOutput(bool closed) : closed_(closed) {}

  // False, with a message, when standard output was closed.
  bool Open() const;
  // False, with a message, when `text` could not be written whole.
  bool Write(std::string_view text) const;

 private:
  bool closed_;
};

}  // namespace qbbs

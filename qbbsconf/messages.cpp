#include "qbbsconf/messages.h"

#include "common/cannot_message.h"
#include "common/platform.h"
#include "qbbsconf/exit_status.h"
#include "qbbsconf/shown_text.h"

namespace qbbs {

void ToStandardError(std::string_view text) { static_cast<void>(platform::WriteAll(2, text)); }

int Complain(const std::vector<std::string>& problems, int status) {
  std::string lines;
  for (const std::string& problem : problems) lines += "qbbsconf: " + Shown(problem) + '\n';
  ToStandardError(lines);
  return status;
}

int UsageError(const std::string& problem) {
  ToStandardError("qbbsconf: " + Shown(problem) + " (see qbbsconf --help)\n");
  return WrongUse;
}

bool StandardOutput::Open() const {
  if (!closed_) return true;
  ToStandardError("qbbsconf: cannot write to standard output (it was closed when qbbsconf started)\n");
  return false;
}

bool StandardOutput::Write(std::string_view text) const {
  if (!Open()) return false;
  const platform::Status written = platform::WriteAll(1, text);
  if (written) return true;
  Complain(
      {CannotMessage("write to", "standard output", platform::ErrorText(written.Error()), platform::IsTerminal(2))},
      Failed);
  return false;
}

}  // namespace qbbs

#include "common/report_guard.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/cannot_message.h"
#include "common/locate.h"
#include "common/platform.h"
#include "common/runtime_error.h"
#include "common/terminal_text.h"

namespace qbbs {
namespace {

// How long a run waits for the report while another process holds it, and
// how often it looks again meanwhile.
constexpr int LockWaitMilliseconds = 5000;
constexpr int PollMilliseconds = 50;

GuardedReport Refused(int fd, int errorNumber, std::string failure) {
  if (fd >= 0) (void)platform::CloseFile(fd);
  return {-1, errorNumber, std::move(failure)};
}

bool IsInputName(std::span<const std::string_view> inputNames, std::string_view entry) {
  return std::any_of(inputNames.begin(), inputNames.end(),
                     [&](std::string_view name) { return SameNameIgnoringCase(entry, name); });
}

// Every path under which an input may be found in `folder`: each entry
// whose name is one of `inputNames` in any case, or where the folder cannot
// be listed, the names themselves. A folder that cannot be
// listed for lack of descriptors or memory cannot be checked:
// `resourceError` is then the error the run must end with instead of going
// on unchecked.
std::vector<std::string> InputPathsIn(FolderEntries& folder, std::span<const std::string_view> inputNames,
                                      int& resourceError) {
  std::vector<std::string> paths;
  const platform::Result<std::vector<std::string>>& entries = folder.Entries();
  if (!entries) {
    for (std::string_view name : inputNames) paths.push_back(folder.Folder() + std::string(name));
    if (platform::ForLackOfResources(entries.Error())) resourceError = entries.Error();
    return paths;
  }
  for (const std::string& entry : *entries) {
    if (IsInputName(inputNames, entry)) paths.push_back(folder.Folder() + entry);
  }
  return paths;
}

// Takes the report's lock, trying again every PollMilliseconds while
// another process holds it, for LockWaitMilliseconds at most. Nothing when
// it was taken; otherwise the refusal.
std::optional<GuardedReport> TakeLock(int fd, const std::string& name, bool terminal) {
  for (int waited = 0;; waited += PollMilliseconds) {
    const platform::Result<bool> taken = platform::TryLockReportFile(fd);
    if (!taken) {
      return Refused(fd, WriteFailedError, CannotMessage("lock", name, platform::ErrorText(taken.Error()), terminal));
    }
    if (*taken) return std::nullopt;
    if (waited >= LockWaitMilliseconds) {
      return Refused(
          fd, ReportLockedError,
          CannotMessage("lock", name,
                        "held by another process for " + std::to_string(LockWaitMilliseconds / 1000) + " seconds",
                        terminal) +
              "; nothing was written");
    }
    platform::PauseMilliseconds(PollMilliseconds);
  }
}

}  // namespace

GuardedReport OpenGuardedReport(const std::string& name, std::span<const std::string_view> inputNames,
                                std::span<const OutputStream> outputs, SearchFolders& folders,
                                TerminalAnswers& terminals) {
  auto cannot = [&](std::string_view action, std::string_view what, const std::string& reason) {
    return CannotMessage(action, what, reason, terminals.IsTerminal(2));
  };
  const platform::Result<platform::OpenedReport> opened = platform::OpenReportFile(name);
  if (!opened) {
    return Refused(-1, CreateErrorNumber(opened.Error()),
                   cannot("create", name, platform::SystemErrorText(opened.Error())));
  }
  const int fd = opened->fd;
  auto refusedAsInput = [&](std::string_view other) {
    const bool terminal = terminals.IsTerminal(2);
    return Refused(fd, ReportIsInputError,
                   "the report " + ShownOn(terminal, name) + " is the same file as " + ShownOn(terminal, other) +
                       "; nothing was written");
  };
  // Only a regular file has contents that writing the report would destroy;
  // a device or a pipe is checked against nothing and written as it is, as
  // opening with truncation would have done. A report made new by this
  // open is no other file.
  const std::optional<platform::FileIdentity>& report = opened->identity;
  const bool regular = opened->created || (report && report->regular);
  if (!opened->created && regular) {
    for (const OutputStream& output : outputs) {
      const platform::Result<platform::FileIdentity> identity = platform::IdentityOf(output.fd);
      if (identity && report->SameFileAs(*identity)) return refusedAsInput(output.name);
    }
    for (FolderEntries& folder : folders.Both()) {
      int resourceError = 0;
      for (const std::string& path : InputPathsIn(folder, inputNames, resourceError)) {
        const platform::Result<platform::FileIdentity>& input = folders.IdentityOf(path);
        if (input && report->SameFileAs(*input)) return refusedAsInput(path);
      }
      if (resourceError != 0) {
        return Refused(fd, ResourceErrorNumber(resourceError),
                       cannot("read the folder", folder.Shown(), platform::ErrorText(resourceError)));
      }
    }
  }
  if (std::optional<GuardedReport> refused = TakeLock(fd, name, terminals.IsTerminal(2))) return std::move(*refused);
  if (regular) {
    if (const platform::Status emptied = platform::EmptyReportFile(fd); !emptied) {
      return Refused(fd, CreateErrorNumber(emptied.Error()),
                     cannot("empty", name, platform::SystemErrorText(emptied.Error())));
    }
  }
  return {fd, 0, {}};
}

}  // namespace qbbs

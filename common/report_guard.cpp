#include "common/report_guard.h"

#include <algorithm>
#include <vector>

#include "common/cannot_message.h"
#include "common/locate.h"
#include "common/platform.h"
#include "common/terminal_text.h"

namespace qbbs {
namespace {

GuardedReport Refused(int fd, int errorNumber, std::string failure) {
  if (fd >= 0) (void)platform::CloseFile(fd);
  return {-1, errorNumber, std::move(failure)};
}

bool IsInputName(std::string_view entry, std::span<const std::string_view> inputNames) {
  for (std::string_view name : inputNames) {
    if (SameNameIgnoringCase(entry, name)) return true;
  }
  return false;
}

// Every path under which the run may read one of its inputs in `folder`:
// each entry whose name is one of them in any case, or where the folder
// cannot be listed, the names themselves. A folder that cannot be listed
// for lack of descriptors or memory cannot be checked: `resourceError` is
// then the error the run must end with instead of going on unchecked.
std::vector<std::string> InputPathsIn(FolderEntries& folder, std::span<const std::string_view> inputNames,
                                      int& resourceError) {
  std::vector<std::string> paths;
  const platform::Result<std::vector<std::string>>& entries = folder.Entries();
  if (!entries) {
    for (std::string_view name : inputNames) paths.push_back(folder.Folder() + std::string(name));
    if (platform::ResourceErrorNumber(entries.Error()) != 0) resourceError = entries.Error();
    return paths;
  }
  for (const std::string& entry : *entries) {
    std::string path = folder.Folder() + entry;
    if (IsInputName(entry, inputNames) && std::find(paths.begin(), paths.end(), path) == paths.end()) {
      paths.push_back(std::move(path));
    }
  }
  return paths;
}

}  // namespace

GuardedReport OpenGuardedReport(const std::string& name, std::span<const std::string_view> inputNames,
                                SearchFolders& folders, TerminalAnswers& terminals) {
  auto cannot = [&](std::string_view action, std::string_view what, const std::string& reason) {
    return CannotMessage(action, what, reason, terminals.IsTerminal(2));
  };
  const platform::Result<int> opened = platform::OpenReportFile(name);
  if (!opened) {
    return Refused(-1, platform::CreateErrorNumber(opened.Error()),
                   cannot("create", name, platform::SystemErrorText(opened.Error())));
  }
  const int fd = *opened;
  auto refusedAsInput = [&](const std::string& other) {
    const bool terminal = terminals.IsTerminal(2);
    return Refused(fd, platform::ReportIsInputError,
                   "the report " + ShownOn(terminal, name) + " is the same file as " + ShownOn(terminal, other) +
                       "; nothing was written");
  };
  // Only a regular file has contents that writing the report would destroy;
  // a device or a pipe is checked against nothing and written as it is, as
  // opening with truncation would have done.
  const platform::Result<platform::FileIdentity> report = platform::IdentityOf(fd);
  const bool regular = report && report->regular;
  if (regular) {
    const platform::Result<platform::FileIdentity> output = platform::IdentityOf(1);
    if (output && report->SameFileAs(*output)) return refusedAsInput("standard output");
    for (FolderEntries& folder : folders.Both()) {
      int resourceError = 0;
      for (const std::string& path : InputPathsIn(folder, inputNames, resourceError)) {
        const platform::Result<platform::FileIdentity>& input = folders.IdentityOf(path);
        if (input && report->SameFileAs(*input)) return refusedAsInput(path);
      }
      if (resourceError != 0) {
        return Refused(fd, platform::ResourceErrorNumber(resourceError),
                       cannot("read the folder", folder.Shown(), platform::ErrorText(resourceError)));
      }
    }
  }
  if (const platform::Status locked = platform::LockReportFile(fd); !locked) {
    return Refused(fd, platform::WriteFailedError, cannot("lock", name, platform::ErrorText(locked.Error())));
  }
  if (regular) {
    if (const platform::Status emptied = platform::EmptyReportFile(fd); !emptied) {
      return Refused(fd, platform::CreateErrorNumber(emptied.Error()),
                     cannot("empty", name, platform::SystemErrorText(emptied.Error())));
    }
  }
  return {fd, 0, {}};
}

}  // namespace qbbs

#include "common/report_guard.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "common/locate.h"
#include "common/platform.h"
#include "common/terminal_text.h"

namespace qbbs {
namespace {

std::string ShownOnErrors(std::string_view text) { return ShownOn(platform::IsTerminal(2), text); }

GuardedReport Refused(int fd, int errorNumber, std::string failure) {
  if (fd >= 0) platform::CloseFile(fd);
  return {-1, errorNumber, std::move(failure)};
}

GuardedReport RefusedAsInput(int fd, const std::string& report, const std::string& other) {
  return Refused(fd, platform::ReportIsInputError,
                 "the report " + ShownOnErrors(report) + " is the same file as " + ShownOnErrors(other) +
                     "; nothing was written");
}

bool IsInputName(std::string_view entry, std::span<const std::string_view> inputNames) {
  for (std::string_view name : inputNames) {
    if (SameNameIgnoringCase(entry, name)) return true;
  }
  return false;
}

// Every path under which the run may read one of its inputs in `folder`
// ("" for the current directory): the names themselves, and each entry
// that differs from one only in case. A folder that cannot be listed for
// lack of descriptors or memory cannot be checked: `resourceError` is then
// the run-time error the run must end with instead of going on unchecked.
std::vector<std::string> InputPathsIn(const std::string& folder, std::span<const std::string_view> inputNames,
                                      int& resourceError, std::string& failure) {
  std::vector<std::string> paths;
  for (std::string_view name : inputNames) paths.push_back(folder + std::string(name));
  std::vector<std::string> entries;
  int error = 0;
  if (!platform::ListFolder(folder, entries, error)) {
    if (const int number = platform::ResourceErrorNumber(error)) {
      resourceError = number;
      failure = "cannot read the folder " + ShownOnErrors(folder.empty() ? "." : folder) + " (" +
                platform::ErrorText(error) + ")";
    }
  }
  for (const std::string& entry : entries) {
    std::string path = folder + entry;
    if (IsInputName(entry, inputNames) && std::find(paths.begin(), paths.end(), path) == paths.end()) {
      paths.push_back(std::move(path));
    }
  }
  return paths;
}

}  // namespace

GuardedReport OpenGuardedReport(const std::string& name, std::span<const std::string_view> inputNames) {
  int error = 0;
  const int fd = platform::OpenReportFile(name, error);
  if (fd < 0) {
    return Refused(fd, platform::CreateErrorNumber(error),
                   "cannot create " + name + " (" + platform::SystemErrorText(error) + ")");
  }
  // Only a regular file has contents that writing the report would destroy;
  // a device or a pipe is checked against nothing and written as it is, as
  // opening with truncation would have done.
  const std::optional<platform::FileIdentity> report = platform::IdentityOf(fd);
  const bool regular = report && report->regular;
  if (regular) {
    const std::optional<platform::FileIdentity> output = platform::IdentityOf(1);
    if (output && report->SameFileAs(*output)) return RefusedAsInput(fd, name, "standard output");
    for (const std::string& folder : {std::string(), QuickbbsDirectory(platform::EnvironmentValue("QUICKBBS"))}) {
      int resourceError = 0;
      std::string failure;
      for (const std::string& path : InputPathsIn(folder, inputNames, resourceError, failure)) {
        const std::optional<platform::FileIdentity> input = platform::IdentityOf(path);
        if (input && report->SameFileAs(*input)) return RefusedAsInput(fd, name, path);
      }
      if (resourceError != 0) return Refused(fd, resourceError, std::move(failure));
    }
  }
  if (!platform::LockReportFile(fd)) {
    return Refused(fd, platform::WriteFailedError, "cannot lock " + name + " (" + platform::ErrorText(errno) + ")");
  }
  if (regular && !platform::EmptyReportFile(fd, error)) {
    return Refused(fd, platform::CreateErrorNumber(error),
                   "cannot empty " + name + " (" + platform::SystemErrorText(error) + ")");
  }
  return {fd, 0, {}};
}

}  // namespace qbbs

#include "qbbsconf/archive/archive_operand.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "common/path_text.h"
#include "common/platform.h"
#include "qbbsconf/store/location_text.h"

namespace qbbs {
namespace {

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(platform::PathOfText(path), error);
}

// A file that is there and is not a folder: what an archive is, before
// libarchive is asked.
bool IsOtherFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(platform::PathOfText(path), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// Whether `path` names an entry of any kind, a dangling link included.
bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(platform::PathOfText(path), error));
}

// Where the ':' after an archive's path may start: past a drive's
// ("C:\\coll\\a.zip:BOARD"), which no archive's path ends in.
std::size_t FirstColonAfterDrive(const std::string& operand) {
  const bool drive = platform::DirectorySeparator == '\\' && operand.size() >= 2 && operand[1] == ':' &&
                     ((operand[0] >= 'A' && operand[0] <= 'Z') || (operand[0] >= 'a' && operand[0] <= 'z'));
  return operand.find(':', drive ? 2 : 0);
}

}  // namespace

std::optional<ArchiveOperand> ArchiveOperandOf(const std::string& operand) {
  if (operand.empty() || IsFolder(operand)) return std::nullopt;
  if (IsOtherFile(operand)) return ArchiveOperand{operand, std::nullopt};
  for (std::size_t colon = FirstColonAfterDrive(operand); colon != std::string::npos;
       colon = operand.find(':', colon + 1)) {
    const std::string archive = operand.substr(0, colon);
    if (!archive.empty() && IsOtherFile(archive)) return ArchiveOperand{archive, operand.substr(colon + 1)};
  }
  return std::nullopt;
}

ExportOperand ExportOperandOf(const std::string& operand) {
  // A location as find writes it is taken back first: the operand as given
  // names, where that names nothing, what it says (a path typed by hand).
  if (const std::optional<std::string> bytes = LocationBytes(operand)) {
    if (std::optional<ArchiveOperand> taken = ArchiveOperandOf(*bytes)) {
      const std::optional<ArchiveOperand> given = ArchiveOperandOf(operand);
      if (taken->inside && given && given->archive == taken->archive) taken->insideAsGiven = given->inside;
      return {*bytes, std::move(taken)};
    }
    if (Exists(*bytes)) return {*bytes, std::nullopt};
  }
  return {operand, ArchiveOperandOf(operand)};
}

}  // namespace qbbs

#include "common/locate.h"

#include <vector>

#include "common/platform.h"

namespace qbbs {
namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EndsInSeparator(std::string_view path) {
  return !path.empty() && platform::TrailingSeparators.find(path.back()) != std::string_view::npos;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size()) return false;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (AsciiUpper(entry[i]) != AsciiUpper(name[i])) return false;
  }
  return true;
}

std::string JoinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && !EndsInSeparator(path)) path.push_back(platform::DirectorySeparator);
  return path.append(name);
}

bool FileExists(const std::string& name, platform::ConfigSharing sharing) {
  int fd = platform::OpenConfigFile(name, sharing);
  if (fd < 0) return false;
  platform::CloseFile(fd);
  return true;
}

std::string QuickbbsDirectory(std::string_view value) {
  std::string directory(value);
  if (!EndsInSeparator(directory)) directory.push_back(platform::DirectorySeparator);
  return directory;
}

std::optional<std::string> MatchFileName(const std::string& directory, std::string_view name) {
  if (name.empty()) return std::nullopt;
  // The exact name is taken by whatever entry holds it, even one that will
  // not open: DOS knows one file per name, and this is the one it meant.
  if (platform::EntryExists(JoinPath(directory, name))) return std::string(name);
  if constexpr (platform::NamesIgnoreCase) return std::nullopt;

  std::vector<std::string> entries;
  int error = 0;
  // A listing cut short might miss the first.
  if (!platform::ListFolder(directory, entries, error)) return std::nullopt;
  std::optional<std::string> first;
  for (std::string& entry : entries) {
    if (SameNameIgnoringCase(entry, name) && (!first || entry < *first)) first = std::move(entry);
  }
  return first;
}

std::string FindConfigFile(std::string_view name, platform::ConfigSharing sharing) {
  if (std::optional<std::string> here = MatchFileName("", name); here && FileExists(*here, sharing)) return *here;
  const std::string directory = QuickbbsDirectory(platform::EnvironmentValue("QUICKBBS"));
  if (std::optional<std::string> there = MatchFileName(directory, name)) {
    const std::string path = directory + *there;
    if (FileExists(path, sharing)) return path;
  }
  return "";
}

}  // namespace qbbs

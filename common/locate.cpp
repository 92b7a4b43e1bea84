#include "locate.h"

#include <filesystem>
#include <system_error>

#include "platform.h"

namespace qbbs {
namespace {
namespace fs = std::filesystem;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

fs::path InDirectory(const std::string& directory, std::string_view name) {
  return directory.empty() ? fs::path(name) : fs::path(directory) / fs::path(name);
}

}  // namespace

bool FileExists(const std::string& name, platform::ConfigSharing sharing) {
  int fd = platform::OpenConfigFile(name, sharing);
  if (fd < 0) return false;
  platform::CloseFile(fd);
  return true;
}

std::string QuickbbsDirectory(std::string_view value) {
  std::string directory(value);
  if (directory.empty() || platform::TrailingSeparators.find(directory.back()) == std::string_view::npos) {
    directory.push_back(platform::DirectorySeparator);
  }
  return directory;
}

std::optional<std::string> MatchFileName(const std::string& directory, std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::error_code error;
  // The exact name is taken by whatever entry holds it, even one that will
  // not open: DOS knows one file per name, and this is the one it meant.
  if (fs::exists(fs::symlink_status(InDirectory(directory, name), error))) return std::string(name);
  if constexpr (platform::NamesIgnoreCase) return std::nullopt;

  std::optional<std::string> first;
  fs::directory_iterator entries(directory.empty() ? fs::path(".") : fs::path(directory), error);
  for (fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
    std::string entry = entries->path().filename().string();
    if (SameIgnoringCase(entry, name) && (!first || entry < *first)) first = std::move(entry);
  }
  if (error) return std::nullopt;  // a listing cut short might miss the first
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

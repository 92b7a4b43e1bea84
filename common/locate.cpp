#include "locate.h"

#include "platform.h"

namespace qbbs {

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

std::string FindConfigFile(std::string_view name, platform::ConfigSharing sharing) {
  std::string path(name);
  if (FileExists(path, sharing)) return path;
  path = QuickbbsDirectory(platform::EnvironmentValue("QUICKBBS")).append(name);
  if (FileExists(path, sharing)) return path;
  return "";
}

}  // namespace qbbs

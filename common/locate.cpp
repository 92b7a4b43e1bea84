#include "common/locate.h"

#include "common/platform.h"

namespace qbbs {
namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EndsInSeparator(std::string_view path) {
  return !path.empty() && platform::TrailingSeparators.find(path.back()) != std::string_view::npos;
}

// Asks the system whether the exact name is an entry of `folder`.
MatchedName ExactNameIn(const FolderEntries& folder, std::string_view name) {
  const std::string path = JoinPath(folder.Folder(), name);
  const platform::Result<bool> exists = platform::EntryExists(path);
  if (!exists && platform::ForLackOfResources(exists.Error())) {
    return {std::nullopt, LookupFailure{"open", path, exists.Error()}};
  }
  if (exists && *exists) return {std::string(name), std::nullopt};
  return {};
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
  const platform::Result<int> fd = platform::OpenConfigFile(name, sharing);
  if (!fd) return false;
  (void)platform::CloseFile(*fd);
  return true;
}

std::string QuickbbsDirectory(std::string_view value) {
  std::string directory(value);
  if (!EndsInSeparator(directory)) directory.push_back(platform::DirectorySeparator);
  return directory;
}

const platform::Result<std::vector<std::string>>& FolderEntries::Entries() {
  if (!entries_) entries_.emplace(platform::ListFolder(folder_));
  return *entries_;
}

SearchFolders::SearchFolders()
    : folders_{FolderEntries(""), FolderEntries(QuickbbsDirectory(platform::EnvironmentValue("QUICKBBS")))} {}

const platform::Result<platform::FileIdentity>& SearchFolders::IdentityOf(const std::string& path) {
  for (const auto& [known, identity] : identities_) {
    if (known == path) return identity;
  }
  return identities_.emplace_back(path, platform::IdentityOf(path)).second;
}

std::optional<platform::FileIdentity> SearchFolders::KnownIdentity(const std::string& path) const {
  for (const auto& [known, identity] : identities_) {
    if (known == path && identity) return *identity;
  }
  return std::nullopt;
}

MatchedName MatchFileName(FolderEntries& folder, std::string_view name) {
  if (name.empty()) return {};
  // A name that reaches into a folder below is no entry of this one.
  if (name.find_first_of(platform::TrailingSeparators) != std::string_view::npos) return ExactNameIn(folder, name);
  const platform::Result<std::vector<std::string>>& entries = folder.Entries();
  if (!entries) {
    if (platform::ForLackOfResources(entries.Error())) {
      return {std::nullopt, LookupFailure{"read the folder", folder.Shown(), entries.Error()}};
    }
    // A folder that may be searched but not read still answers for the
    // exact name.
    return ExactNameIn(folder, name);
  }
  // The exact name is taken by whatever entry holds it, even one that will
  // not open: DOS knows one file per name, and this is the one it meant.
  const std::string* first = nullptr;
  for (const std::string& entry : *entries) {
    if (entry == name) return {std::string(name), std::nullopt};
    if (SameNameIgnoringCase(entry, name) && (!first || entry < *first)) first = &entry;
  }
  if (!first) return {};
  // A file system that ignores case finds the name as given.
  if constexpr (platform::NamesIgnoreCase) return {std::string(name), std::nullopt};
  return {*first, std::nullopt};
}

std::optional<std::string> MatchFileName(const std::string& directory, std::string_view name) {
  FolderEntries folder(directory);
  return MatchFileName(folder, name).name;
}

FoundFile FindConfigFile(SearchFolders& folders, std::string_view name, platform::ConfigSharing sharing) {
  FoundFile found;
  for (FolderEntries& folder : folders.Both()) {
    MatchedName match = MatchFileName(folder, name);
    if (match.failure) {
      found.failure = std::move(match.failure);
      return found;
    }
    if (!match.name) continue;
    std::string path = JoinPath(folder.Folder(), *match.name);
    const platform::Result<int> fd = platform::OpenConfigFile(path, sharing, folders.KnownIdentity(path));
    if (fd) {
      found.file.emplace(*fd, std::move(path));
      return found;
    }
    // A failure for lack of descriptors or memory is no sign that the file
    // is absent.
    if (platform::ForLackOfResources(fd.Error())) {
      found.failure = LookupFailure{"open", std::move(path), fd.Error()};
      return found;
    }
    found.passedOver.push_back({folder.Folder(), std::move(*match.name), fd.Error()});
  }
  return found;
}

}  // namespace qbbs

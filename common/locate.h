// Finding a configuration file: the current directory first, then the
// directory named by QUICKBBS. A run lists each of the two folders at most
// once and takes each file's identity at most once (SearchFolders), for
// the report check and the lookup alike.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/platform.h"
#include "common/record_source.h"

namespace qbbs {

// True when `name` is not empty and opens with the configuration files'
// read and write access in `sharing` mode (so a write-protected file counts
// as absent).
bool FileExists(const std::string& name, platform::ConfigSharing sharing);

// True when `entry` is `name` apart from the case of the letters A to Z.
bool SameNameIgnoringCase(std::string_view entry, std::string_view name);

// `name` in `directory` (the current one when empty), with a directory
// separator between them unless `directory` ends in one.
std::string JoinPath(const std::string& directory, std::string_view name);

// The directory text that QUICKBBS gives: its value with a directory
// separator appended unless it ends in one; unset or empty gives the root.
std::string QuickbbsDirectory(std::string_view value);

// A step of a lookup that failed for lack of descriptors or memory, which
// says nothing about whether the file is there: "cannot ACTION PATH".
struct LookupFailure {
  std::string action;
  std::string path;
  int error;  // a C library error number
};

// The entries of a folder (empty: the current one), listed when first
// asked for and kept.
class FolderEntries {
 public:
  explicit FolderEntries(std::string folder) : folder_(std::move(folder)) {}
  const std::string& Folder() const { return folder_; }
  const platform::Result<std::vector<std::string>>& Entries();
  // The folder as messages name it.
  std::string Shown() const { return folder_.empty() ? "." : folder_; }

 private:
  std::string folder_;
  std::optional<platform::Result<std::vector<std::string>>> entries_;
};

// The two folders of a run, the current one and the QUICKBBS directory
// (QUICKBBS is read once, when this is made), and the identities of the
// files in them taken so far.
class SearchFolders {
 public:
  SearchFolders();
  // The current directory first.
  std::span<FolderEntries> Both() { return folders_; }
  // The identity of the file `path` reaches, taken at the first ask.
  const platform::Result<platform::FileIdentity>& IdentityOf(const std::string& path);
  // That identity where it has been taken and could be.
  std::optional<platform::FileIdentity> KnownIdentity(const std::string& path) const;

 private:
  std::array<FolderEntries, 2> folders_;
  std::vector<std::pair<std::string, platform::Result<platform::FileIdentity>>> identities_;
};

// The name under which `name` is held in `folder`, matched as DOS matches
// names: `name` itself when an entry of exactly that name exists (whatever
// it is), otherwise the first entry in byte order whose name equals it
// ignoring the case of the letters A to Z. Nothing when there is no such
// entry. A folder that cannot be listed (but may be searched) can tell only
// of the exact name. Where the file system itself ignores case (Windows)
// `name` is returned as given whenever it exists.
struct MatchedName {
  std::optional<std::string> name;
  std::optional<LookupFailure> failure;
};
MatchedName MatchFileName(FolderEntries& folder, std::string_view name);
// The same in a folder looked at for this one name, a failure counting as
// no entry.
std::optional<std::string> MatchFileName(const std::string& directory, std::string_view name);

// A file of the name looked for that the lookup passed over, as it did not
// open for reading and writing (read-only, say): taken as absent.
struct PassedOverFile {
  std::string folder;  // as the lookup joins names to it; empty: the current directory
  std::string name;    // the entry's own name
  int error;           // why it did not open, a C library error number
};

// The configuration file `name`, found in the first of the two folders
// where it opens (FileExists) and opened there: kept open to be read
// through. Nothing when it is in neither place, or the failure that kept
// the lookup from telling. Each file of that name passed over on the way
// is in `passedOver`.
struct FoundFile {
  std::optional<ConfigFile> file;
  std::optional<LookupFailure> failure;
  std::vector<PassedOverFile> passedOver{};
};
FoundFile FindConfigFile(SearchFolders& folders, std::string_view name, platform::ConfigSharing sharing);

}  // namespace qbbs

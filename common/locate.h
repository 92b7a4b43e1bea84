// Finding a configuration file: the current directory first, then the
// directory named by QUICKBBS.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/platform.h"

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

// The name under which `name` is held in `directory` (empty: the current
// directory), matched as DOS matches names: `name` itself when an entry of
// exactly that name exists (whatever it is), otherwise the first entry in
// byte order whose name equals it ignoring the case of the letters A to Z.
// Nothing when there is no such entry or the directory cannot be listed.
// Where the file system itself ignores case (Windows) `name` is returned
// as given whenever it exists.
std::optional<std::string> MatchFileName(const std::string& directory, std::string_view name);

// The path under which `name` is found, or the empty text when it is in
// neither place.
std::string FindConfigFile(std::string_view name, platform::ConfigSharing sharing);

}  // namespace qbbs

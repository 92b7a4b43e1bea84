// Finding a configuration file: the current directory first, then the
// directory named by QUICKBBS.
#pragma once

#include <string>
#include <string_view>

#include "platform.h"

namespace qbbs {

// True when `name` is not empty and opens with the configuration files'
// read and write access in `sharing` mode (so a write-protected file counts
// as absent).
bool FileExists(const std::string& name, platform::ConfigSharing sharing);

// The directory text that QUICKBBS gives: its value with a directory
// separator appended unless it ends in one; unset or empty gives the root.
std::string QuickbbsDirectory(std::string_view value);

// The path under which `name` is found, or the empty text when it is in
// neither place.
std::string FindConfigFile(std::string_view name, platform::ConfigSharing sharing);

}  // namespace qbbs

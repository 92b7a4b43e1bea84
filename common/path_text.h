// A path between the program's texts, which are UTF-8, and
// std::filesystem: on Windows through UTF-16, never through the ANSI code
// page, which cannot hold every name; elsewhere the bytes as they are.
#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include "common/windows_text.h"
#endif

namespace qbbs::platform {

inline std::filesystem::path PathOfText(const std::string& text) {
#ifdef _WIN32
  return std::filesystem::path(WideOf(text));
#else
  return std::filesystem::path(text);
#endif
}

inline std::string TextOfPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return Utf8Of(path.native());
#else
  return path.native();
#endif
}

}  // namespace qbbs::platform

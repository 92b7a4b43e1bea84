// Environment variables and process facts for unit tests, on Linux and on
// Windows alike.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace qbbs::test {

inline void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());  // an empty value removes the variable
#else
  setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetVariable(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

inline int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

// Root opens a read-only file for writing all the same (and so does Wine run
// by root, which is found out by trying).
inline bool RunningAsRoot() {
#ifdef _WIN32
  namespace fs = std::filesystem;
  const fs::path probe = fs::temp_directory_path() / ("qbbs-read-only-" + std::to_string(ProcessId()));
  std::ofstream(probe) << "x";
  fs::permissions(probe, fs::perms::owner_read);
  const bool writable = static_cast<bool>(std::fstream(probe, std::ios::in | std::ios::out));
  fs::permissions(probe, fs::perms::owner_all);
  fs::remove(probe);
  return writable;
#else
  return geteuid() == 0;
#endif
}

}  // namespace qbbs::test

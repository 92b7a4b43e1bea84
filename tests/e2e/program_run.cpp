/*
 * Finds the built programs, reads and writes whole files as bytes, opens paths to other users and
 * removes temporary folders even after a test took permissions away.
 */
#include "tests/e2e/program_run.h"

#include <fstream>
#include <stdexcept>

#ifndef QBBS_BIN_DIR
#error "QBBS_BIN_DIR names the folder of the built programs"
#endif
#ifndef QBBS_EXE_SUFFIX
#define QBBS_EXE_SUFFIX ""
#endif

namespace qbbs::test {
namespace fs = std::filesystem;

fs::path ProgramPath(const std::string& program) { return fs::path(QBBS_BIN_DIR) / (program + QBBS_EXE_SUFFIX); }

std::string ReadBytes(const fs::path& path) {
  // Binary mode keeps carriage returns as they are; a file that cannot be opened gives no
  // characters, hence an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Errors are swallowed throughout, since a destructor must not throw.
TempFolder::~TempFolder() {
  std::error_code ignored;
  // Make every folder writable again, so that a test that took the write bit
  // away still cleans up (and every file: Windows deletes no read-only file).
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // Happens before the iterator steps on, which is when it opens this folder to go down into it.
    if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
#ifdef _WIN32
    if (it->is_regular_file(ignored))
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
#endif
  }
  // The iterator gives only what lies below path_, so the folder itself needs its own call.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void OpenToEveryone(const fs::path& path) {
  fs::perms all = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
                  fs::perms::others_read | fs::perms::others_write;
  if (fs::is_directory(path)) all |= fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // Replaces the old permissions, so a file loses its execute bits.
  fs::permissions(path, all);
}

}  // namespace qbbs::test

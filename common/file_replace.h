// Replacing files in a folder so that every name holds a whole file at all
// times: what a name holds, the access a replacement takes over, second
// names that keep an old file, and the lock that lets one program at a time
// replace files in a folder. Each function reports what happened; errors
// are C library error numbers (errno values) on every system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qbbs::platform {

// What a path holds, a symbolic link followed.
enum class FileKind { Absent, Regular, Folder, Device, Pipe, Socket, BrokenLink, Other, Unknown };

// How a message names a kind: "a folder".
inline std::string_view KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Absent:
      return "absent";
    case FileKind::Regular:
      return "a regular file";
    case FileKind::Folder:
      return "a folder";
    case FileKind::Device:
      return "a device";
    case FileKind::Pipe:
      return "a named pipe";
    case FileKind::Socket:
      return "a socket";
    case FileKind::BrokenLink:
      return "a symbolic link to nothing";
    case FileKind::Other:
      return "no regular file";
    case FileKind::Unknown:
      break;
  }
  return "of unknown kind";
}

// The kind of `path`; Unknown, with `error` set, when the system cannot
// tell (a folder on the way that may not be searched, for instance).
FileKind KindOf(const std::string& path, int& error);

// Permission bits, owner and group of a file. Windows files have none of
// them here: a replacement there takes the access the folder gives.
struct FileAccess {
  std::uint32_t mode = 0;
  std::int64_t owner = -1;
  std::int64_t group = -1;
};
std::optional<FileAccess> AccessOf(const std::string& path, int& error);

// Creates `path`, which must not exist, for writing. With `like`, it gets
// those permission bits, and that owner and group as far as this run may
// give them (the owner only with the privilege to); no other user can open
// it before. Without `like`, it gets what the umask leaves of 0666, as any
// new file does. -1 with `error` set when it cannot; EEXIST when the name
// is taken.
int CreateFileLike(const std::string& path, const std::optional<FileAccess>& like, int& error);

// Gives the existing file `path` the further name `keep` (which must not
// exist) in the same folder, so that `path` can be replaced and then put
// back by a rename. Where the file system has no second names, `keep`
// becomes a copy with the same permission bits. EEXIST when `keep` exists.
bool KeepUnderSecondName(const std::string& path, const std::string& keep, int& error);

// Renames `from` to `to`, replacing a file there in one step.
bool RenameOver(const std::string& from, const std::string& to, int& error);
bool RemoveEntry(const std::string& path, int& error);

// Makes the names of `folder` (renames, new and removed files) reach the
// disk; a no-op where the system does that by itself.
bool SyncFolder(const std::string& folder, int& error);

// The lock of a folder whose files a program replaces: another holder
// waits, and the system drops it when the process ends, however it ends.
// On POSIX systems it is an flock on the folder itself, so that no file is
// left behind; Windows cannot lock a folder, and there it is the file
// FolderLockName in the folder, opened for no other program and removed
// when it is closed.
inline constexpr std::string_view FolderLockName = ".qbbsconf.lock";
struct FolderLock {
  std::intptr_t handle = -1;
  bool Held() const { return handle != -1; }
};
// Waits at most `seconds` for the lock of `folder`: an exclusive one, or
// with `shared` one that other shared holders hold too (readers side by
// side) and that waits for an exclusive holder and keeps one waiting. Not
// held, with `error` set (EWOULDBLOCK when another holds it all that time),
// when it fails.
FolderLock LockFolder(const std::string& folder, int seconds, int& error, bool shared = false);
void UnlockFolder(FolderLock& lock);

}  // namespace qbbs::platform

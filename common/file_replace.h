// Replacing files in a folder so that every name holds a whole file at all
// times, working through the folder opened once: what an entry is, the
// access a replacement takes over, second names that keep an old file,
// and the lock that lets one program at a time replace files in a folder.
// Each function reports what happened; errors are C library error numbers
// (errno values) on every system.
//
// A folder is opened once (a link given as its path followed then, once),
// and its entries are then named by their names in it alone, never
// through a path built from the folder's: on POSIX systems through the
// descriptor (openat, renameat, linkat, unlinkat, fstatat), so that a
// folder renamed away and replaced meanwhile is not the one worked in.
// Windows has no such calls: there the folder is held open without delete
// sharing, so that it cannot be renamed or removed meanwhile, and its
// entries are named by path under it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/system_result.h"

namespace qbbs::platform {

// What an entry holds: with a symbolic link followed, or the link itself
// (Link) where it is not.
enum class FileKind { Absent, Regular, Folder, Device, Pipe, Socket, BrokenLink, Link, Other, Unknown };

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
    case FileKind::Link:
      return "a symbolic link";
    case FileKind::Other:
      return "no regular file";
    case FileKind::Unknown:
      break;
  }
  return "of unknown kind";
}

// The kind of `path`, a symbolic link followed; Unknown, with `error` set,
// when the system cannot tell (a folder on the way that may not be
// searched, for instance).
FileKind KindOf(const std::string& path, int& error);

// Permission bits, owner and group of a file. Windows files have none of
// them here: a replacement there takes the access the folder gives.
struct FileAccess {
  std::uint32_t mode = 0;
  std::int64_t owner = -1;  // -1: this run's
  std::int64_t group = -1;
};

// The access of a new file that replaces none: 0666 less the umask, this
// run's owner and group.
FileAccess NewFileAccess();

// What the system tells of one entry, or of an open file.
struct EntryInfo {
  FileKind kind = FileKind::Absent;
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t links = 0;
  std::uint64_t size = 0;
  FileAccess access;
  bool SameFileAs(const EntryInfo& other) const { return device == other.device && file == other.file; }
};

// A folder opened once, by which its entries are named. Closing it drops
// its lock.
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool IsOpen() const { return handle_ != -1; }
  // As given to OpenFolder: what messages name it by.
  const std::string& Shown() const { return shown_; }

 private:
  friend Folder OpenFolder(const std::string& path, int& error);
  friend struct FolderAccess;
  std::intptr_t handle_ = -1;  // POSIX: a descriptor; Windows: the folder's handle
  std::intptr_t lock_ = -1;    // Windows: the lock file's handle
  std::string shown_;
};

// Opens the folder `path` (a link to one followed, once). Not open, with
// `error` set, when it cannot be; ENOTDIR when it is no folder. Nothing
// under the name is opened that could block: a named pipe is refused.
Folder OpenFolder(const std::string& path, int& error);

// What the folder holds under `name` (one entry's name, never a path),
// the link itself unless `followLink`; kind Absent when there is none.
// Nothing, with `error` set, when the system cannot tell.
std::optional<EntryInfo> InfoAt(const Folder& folder, const std::string& name, bool followLink, int& error);
// The same of a file open on `fd`.
std::optional<EntryInfo> InfoOf(int fd, int& error);

// The name of every entry of the folder, "." and ".." left out. Fails
// when it cannot be read to its end.
Result<std::vector<std::string>> ListEntries(const Folder& folder);

// Opens the regular file `name` of the folder for reading, a link
// followed only with `followLink`. What is not a regular file is never
// opened (a named pipe would wait, a device would be started): -1 with
// `kind` saying what it is and `error` 0; -1 with `error` set when it
// cannot be opened. `info`, where given, receives what the open file is.
int OpenEntry(const Folder& folder, const std::string& name, bool followLink, FileKind& kind, int& error,
              EntryInfo* info = nullptr);

// Creates `name` in the folder for writing, where no entry of that name
// exists (a link is never followed): open to its owner alone (0600)
// whatever the umask, then, with `like`, given that owner and group as far
// as this run may give them, and those permission bits, through its own
// descriptor. -1 with `error` set when it cannot; EEXIST when the name is
// taken.
int CreateEntry(const Folder& folder, const std::string& name, const std::optional<FileAccess>& like, int& error);

// Gives the entry `name` (the entry itself, a link not followed) the
// further name `keep` (which must not exist) in the same folder, so that
// `name` can be replaced and then put back by a rename. Where the file
// system has no second names, `keep` becomes a copy with the same
// permission bits. EEXIST when `keep` exists.
bool KeepUnderSecondName(const Folder& folder, const std::string& name, const std::string& keep, int& error);

// Renames `from` to `to` in the folder, replacing an entry there in one
// step.
bool RenameEntry(const Folder& folder, const std::string& from, const std::string& to, int& error);
bool RemoveEntry(const Folder& folder, const std::string& name, int& error);

// The text of the symbolic link `name` of the folder.
std::optional<std::string> LinkText(const Folder& folder, const std::string& name, int& error);

// Where the entry `name` of the folder leads now, every link on the way
// followed, as a path for messages alone; empty when the system cannot
// tell.
std::string ResolvedPath(const Folder& folder, const std::string& name);

// Whether the folder that `path` names (relative to the folder, or
// absolute; a link followed) is the folder itself.
bool IsSameFolder(const Folder& folder, const std::string& path);

// Makes the names of the folder (renames, new and removed files) reach the
// disk; a no-op where the system does that by itself.
bool SyncFolder(const Folder& folder, int& error);

// The lock of a folder whose files a program replaces: another holder
// waits, and the system drops it when the process ends, however it ends,
// or when the Folder is closed. On POSIX systems it is an flock on the
// folder's own descriptor, so that no file is left behind; Windows cannot
// lock a folder, and there it is the file FolderLockName in the folder,
// opened for no other program and removed when it is closed.
inline constexpr std::string_view FolderLockName = ".qbbsconf.lock";
enum class LockTaken {
  Held,
  HeldByReaders,  // others hold it shared all the time waited
  HeldByWriter,   // another holds it alone all the time waited
  Failed,         // `error` says why
};
// Waits at most `seconds` for the lock of `folder`: an exclusive one, or
// with `shared` one that other shared holders hold too (readers side by
// side) and that waits for an exclusive holder and keeps one waiting.
LockTaken LockFolder(Folder& folder, int seconds, bool shared, int& error);

}  // namespace qbbs::platform

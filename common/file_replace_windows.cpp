/*
 * Works on the entries of one folder through the Windows API: looking up, opening, creating,
 * linking, renaming, removing and locking. OpenFolder yields a Folder that owns the directory's
 * handle, and LockFolder adds the handle of a lock file; destroying or reassigning the Folder
 * closes both. Entry calls do not use the directory handle: they join the shown path and the name
 * anew each time, and rely on the open handle to keep that path on the same folder. Since an entry
 * can change between lookup and open, OpenEntry asks again through the descriptor it got.
 */
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>
#include <windows.h>

#include "common/file_replace.h"
#include "common/windows_error.h"
#include "common/windows_text.h"

namespace qbbs::platform {

// The handle and path of a Folder, for the functions here alone.
struct FolderAccess {
  // The Folder takes ownership of `handle`, so the caller must not close it afterwards.
  static Folder Made(HANDLE handle, const std::string& shown) {
    Folder folder;
    folder.handle_ = reinterpret_cast<std::intptr_t>(handle);
    folder.shown_ = shown;
    return folder;
  }
  // A reference, so that LockFolder can store its handle where the Folder's destructor will close
  // it.
  static std::intptr_t& Lock(Folder& folder) { return folder.lock_; }
};

namespace {

// The path of the entry `name` of the folder: Windows names entries by
// path alone.
std::string PathOf(const Folder& folder, const std::string& name) {
  // An empty shown path means the current directory, so "a" becomes ".\a". After a colon no
  // separator is added: "C:" and "a" give "C:a", relative to that drive's current directory, where
  // "C:\a" would be in its root. A relative folder is resolved at each call, so the current
  // directory must stay the same while the Folder is in use.
  std::string path = folder.Shown().empty() ? "." : folder.Shown();
  if (path.back() != '\\' && path.back() != '/' && path.back() != ':') path.push_back('\\');
  return path + name;
}

// The lock goes first, so the folder still cannot be renamed or removed while its lock file
// closes. Both values end as -1, the mark for no handle, which makes a second call harmless.
void CloseHandles(std::intptr_t& handle, std::intptr_t& lock) {
  if (lock != -1) CloseHandle(reinterpret_cast<HANDLE>(lock));
  if (handle != -1) CloseHandle(reinterpret_cast<HANDLE>(handle));
  handle = lock = -1;
}

// Fills `info` for disk files alone; for a device or a pipe it stays as the caller set it, which
// is why callers pass it zeroed. Unknown means that the system would not describe a disk file, and
// GetLastError then has the reason.
FileKind KindOfHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      return FileKind::Device;
    case FILE_TYPE_PIPE:
      return FileKind::Pipe;
    case FILE_TYPE_DISK:
      if (GetFileInformationByHandle(handle, &info)) {
        return info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Folder : FileKind::Regular;
      }
      return FileKind::Unknown;
    default:
      return FileKind::Other;
  }
}

}  // namespace

FileKind KindOf(const std::string& path, int& error) {
  error = 0;
  // Opened for no access, links followed, a folder included.
  HANDLE handle = CreateFileW(WideOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A missing last component alone leads to Absent or BrokenLink. A missing folder on the way is
    // another code and comes back as Unknown with `error` set, whereas InfoAt counts both as no
    // entry.
    if (code == ERROR_FILE_NOT_FOUND) {
      // A link whose target is gone still has its own entry.
      return GetFileAttributesW(WideOf(path).c_str()) == INVALID_FILE_ATTRIBUTES ? FileKind::Absent
                                                                                 : FileKind::BrokenLink;
    }
    error = ErrnoOf(code);
    return FileKind::Unknown;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const FileKind kind = KindOfHandle(handle, info);
  CloseHandle(handle);
  return kind;
}

// Carries nothing on Windows, as CreateEntry ignores the access it is given.
FileAccess NewFileAccess() { return FileAccess{}; }

Folder::~Folder() { CloseHandles(handle_, lock_); }

// The source is left with -1 in both handles, so its destructor closes nothing and each handle
// keeps one owner.
Folder::Folder(Folder&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      lock_(std::exchange(other.lock_, -1)),
      shown_(std::move(other.shown_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  // Without this test, assigning a Folder to itself would close its own handles and lose them.
  if (this != &other) {
    CloseHandles(handle_, lock_);
    handle_ = std::exchange(other.handle_, -1);
    lock_ = std::exchange(other.lock_, -1);
    shown_ = std::move(other.shown_);
  }
  return *this;
}

Folder OpenFolder(const std::string& path, int& error) {
  // Held open without delete sharing: while it is, the folder can be
  // neither renamed nor removed, so that the path names this folder.
  HANDLE handle =
      CreateFileW(WideOf(path.empty() ? "." : path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ErrnoOf(GetLastError());
    return {};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // The flag that lets CreateFileW open a directory opens an ordinary file just as well, so the
  // kind has to be checked before the handle becomes a Folder.
  if (KindOfHandle(handle, info) != FileKind::Folder) {
    CloseHandle(handle);
    error = ENOTDIR;
    return {};
  }
  return FolderAccess::Made(handle, path);
}

// Attributes are read first because that call describes a link itself, while the open below
// follows it. Nothing at the name is an answer, not a failure: a default EntryInfo with `error`
// untouched. Only nullopt means that `error` was set.
std::optional<EntryInfo> InfoAt(const Folder& folder, const std::string& name, bool followLink, int& error) {
  const std::string path = PathOf(folder, name);
  const DWORD attributes = GetFileAttributesW(WideOf(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return EntryInfo{};
    error = ErrnoOf(code);
    return std::nullopt;
  }
  EntryInfo entry;
  if (!followLink && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    entry.kind = FileKind::Link;
    return entry;
  }
  HANDLE handle = CreateFileW(WideOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // The attributes were found a moment ago but the open finds no file, so the entry is taken for
    // a link without a target.
    if (code == ERROR_FILE_NOT_FOUND) {
      entry.kind = FileKind::BrokenLink;
      return entry;
    }
    error = ErrnoOf(code);
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  entry.kind = KindOfHandle(handle, info);
  entry.device = info.dwVolumeSerialNumber;
  // The index comes in two 32-bit halves, and the high one is widened before the shift, which
  // would overflow its own type. High 1 and low 2 give 4294967298. The size below is joined the
  // same way, so a file of 4 GiB has high 1 and low 0.
  entry.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  entry.links = info.nNumberOfLinks;
  entry.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  CloseHandle(handle);
  return entry;
}

std::optional<EntryInfo> InfoOf(int fd, int& error) {
  // The handle still belongs to `fd`, so it is not closed here; closing it would leave the caller
  // with a dead descriptor.
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info{};
  EntryInfo entry;
  entry.kind = KindOfHandle(handle, info);
  if (entry.kind == FileKind::Unknown) {
    error = ErrnoOf(GetLastError());
    return std::nullopt;
  }
  entry.device = info.dwVolumeSerialNumber;
  entry.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  entry.links = info.nNumberOfLinks;
  entry.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return entry;
}

Result<std::vector<std::string>> ListEntries(const Folder& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(WideOf(PathOf(folder, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return SystemError{ErrnoOf(GetLastError())};
  std::vector<std::string> names;
  do {
    // The search also returns the folder itself and its parent as "." and "..", which are not
    // entries. Names come in the file system's order, unsorted.
    const std::string name = Utf8Of(found.cFileName);
    if (name != "." && name != "..") names.emplace_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Opens regular files only. A result of -1 with `error` 0 means that something else has the name,
// and `kind` tells what; an absent entry or a broken link gives ENOENT. On success the caller owns
// the descriptor.
int OpenEntry(const Folder& folder, const std::string& name, bool followLink, FileKind& kind, int& error,
              EntryInfo* info) {
  error = 0;
  const std::optional<EntryInfo> before = InfoAt(folder, name, followLink, error);
  if (!before) {
    kind = FileKind::Unknown;
    return -1;
  }
  kind = before->kind;
  if (kind == FileKind::Absent || kind == FileKind::BrokenLink) error = ENOENT;
  if (kind != FileKind::Regular) return -1;
  // Binary mode keeps line ends and Ctrl-Z as they are in the file, and no-inherit keeps child
  // processes from holding it open. Other processes may go on reading and writing it.
  const int fd = _wsopen(WideOf(PathOf(folder, name)).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO);
  if (fd < 0) {
    error = errno;
    kind = FileKind::Unknown;
    return -1;
  }
  // The name may have been given to another file since the lookup, so the kind and the details
  // handed out are those of the file actually opened.
  const std::optional<EntryInfo> opened = InfoOf(fd, error);
  if (!opened || opened->kind != FileKind::Regular) {
    kind = opened ? opened->kind : FileKind::Unknown;
    _close(fd);
    return -1;
  }
  if (info) *info = *opened;
  return fd;
}

// _O_EXCL makes an existing name fail with EEXIST instead of being opened, so no earlier content
// is touched. Until the descriptor is closed, nobody else can open the file for reading or
// writing.
int CreateEntry(const Folder& folder, const std::string& name, const std::optional<FileAccess>&, int& error) {
  // The folder's inherited access is all a Windows file gets here.
  const int fd = _wsopen(WideOf(PathOf(folder, name)).c_str(),
                         _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYRW, _S_IREAD | _S_IWRITE);
  if (fd < 0) error = errno;
  return fd;
}

bool KeepUnderSecondName(const Folder& folder, const std::string& name, const std::string& keep, int& error) {
  const std::string path = PathOf(folder, name), kept = PathOf(folder, keep);
  if (CreateHardLinkW(WideOf(kept).c_str(), WideOf(path).c_str(), nullptr)) return true;
  DWORD code = GetLastError();
  // A name already taken must stop here, since the copy below is meant for a link that cannot be
  // made. The copy's own TRUE likewise refuses to overwrite, should the name appear in between.
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
    error = EEXIST;
    return false;
  }
  // A file system without hard links (FAT) keeps a copy.
  if (CopyFileW(WideOf(path).c_str(), WideOf(kept).c_str(), TRUE)) return true;
  code = GetLastError();
  error = ErrnoOf(code);
  return false;
}

// An existing `to` is replaced in the same call, so the caller need not remove it first.
// Write-through makes the call wait until the move has reached the disk.
bool RenameEntry(const Folder& folder, const std::string& from, const std::string& to, int& error) {
  if (MoveFileExW(WideOf(PathOf(folder, from)).c_str(), WideOf(PathOf(folder, to)).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  error = ErrnoOf(GetLastError());
  return false;
}

bool RemoveEntry(const Folder& folder, const std::string& name, int& error) {
  if (DeleteFileW(WideOf(PathOf(folder, name)).c_str())) return true;
  error = ErrnoOf(GetLastError());
  return false;
}

// Gives the target as the link stores it, neither resolved nor checked for existence.
std::optional<std::string> LinkText(const Folder& folder, const std::string& name, int& error) {
  std::error_code failure;
  const std::filesystem::path text = std::filesystem::read_symlink(WideOf(PathOf(folder, name)), failure);
  if (failure) {
    error = failure.value();
    return std::nullopt;
  }
  return Utf8Of(text.native());
}

// Every part of the path must exist to be resolved; an empty string stands for failure, without a
// reason.
std::string ResolvedPath(const Folder& folder, const std::string& name) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(WideOf(PathOf(folder, name)), error);
  return error ? "" : Utf8Of(resolved.native());
}

// A path with a drive or a leading slash is taken as it stands, others as relative to `folder`:
// "sub" in "C:\bbs" is compared as "C:\bbs\sub". The comparison is of the files themselves, not of
// spelling, and one that fails counts as not the same.
bool IsSameFolder(const Folder& folder, const std::string& path) {
  const std::string there =
      path.size() > 1 && (path[1] == ':' || path[0] == '\\' || path[0] == '/') ? path : PathOf(folder, path);
  std::error_code failure;
  return std::filesystem::equivalent(WideOf(there), WideOf(folder.Shown().empty() ? "." : folder.Shown()), failure) &&
         !failure;
}

// Leaves `error` alone and does no work; RenameEntry already asks for its moves to be written
// through.
bool SyncFolder(const Folder&, int&) { return true; }

// Tries at least once, even with `seconds` 0, as the deadline is looked at only after a failed
// attempt. Waiting applies only while somebody holds the lock; other failures return at once. Once
// held, the lock lasts until the Folder is destroyed or assigned to.
LockTaken LockFolder(Folder& folder, int seconds, bool shared, int& error) {
  const std::string path = PathOf(folder, std::string(FolderLockName));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // An exclusive holder shares it with nobody, so that no other holder
    // can open it; shared holders share it with one another. The system
    // removes it when its last handle closes.
    const DWORD sharing = shared ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    HANDLE handle = CreateFileW(WideOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      FolderAccess::Lock(folder) = reinterpret_cast<std::intptr_t>(handle);
      return LockTaken::Held;
    }
    // Saved before the attribute query below, which can replace the last error with its own.
    const DWORD code = GetLastError();
    // Another holder, or one whose file is being removed; where there is
    // no such file, the folder takes none (a read-only medium): no holder.
    const bool absent = GetFileAttributesW(WideOf(path).c_str()) == INVALID_FILE_ATTRIBUTES;
    const bool held = code == ERROR_SHARING_VIOLATION || (code == ERROR_ACCESS_DENIED && !absent);
    if (!held) {
      error = ErrnoOf(code);
      return LockTaken::Failed;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // Readers' handles share the file with one another.
      if (shared) return LockTaken::HeldByWriter;
      // Only an exclusive request gets here. The probe shares everything, so it can open the file
      // beside shared holders but not beside an exclusive one, and that tells the two apart.
      HANDLE probe = CreateFileW(WideOf(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (probe == INVALID_HANDLE_VALUE) return LockTaken::HeldByWriter;
      CloseHandle(probe);
      return LockTaken::HeldByReaders;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace qbbs::platform

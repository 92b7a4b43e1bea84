#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <thread>
#include <windows.h>

#include "common/file_replace.h"
#include "common/windows_error.h"

namespace qbbs::platform {

FileKind KindOf(const std::string& path, int& error) {
  error = 0;
  // Opened for no access, links followed, a folder included.
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) {
      // A link whose target is gone still has its own entry.
      return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? FileKind::Absent : FileKind::BrokenLink;
    }
    error = ErrnoOf(code);
    return FileKind::Unknown;
  }
  FileKind kind = FileKind::Other;
  BY_HANDLE_FILE_INFORMATION info{};
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      kind = FileKind::Device;
      break;
    case FILE_TYPE_PIPE:
      kind = FileKind::Pipe;
      break;
    case FILE_TYPE_DISK:
      if (GetFileInformationByHandle(handle, &info)) {
        kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Folder : FileKind::Regular;
      }
      break;
    default:
      break;
  }
  CloseHandle(handle);
  return kind;
}

std::optional<FileAccess> AccessOf(const std::string& path, int& error) {
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    error = ErrnoOf(GetLastError());
    return std::nullopt;
  }
  return FileAccess{};
}

int CreateFileLike(const std::string& path, const std::optional<FileAccess>&, int& error) {
  // The folder's inherited access is all a Windows file gets here.
  const int fd =
      _sopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYRW, _S_IREAD | _S_IWRITE);
  if (fd < 0) error = errno;
  return fd;
}

bool KeepUnderSecondName(const std::string& path, const std::string& keep, int& error) {
  if (CreateHardLinkA(keep.c_str(), path.c_str(), nullptr)) return true;
  DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
    error = EEXIST;
    return false;
  }
  // A file system without hard links (FAT) keeps a copy.
  if (CopyFileA(path.c_str(), keep.c_str(), TRUE)) return true;
  code = GetLastError();
  error = ErrnoOf(code);
  return false;
}

bool RenameOver(const std::string& from, const std::string& to, int& error) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  error = ErrnoOf(GetLastError());
  return false;
}

bool RemoveEntry(const std::string& path, int& error) {
  if (DeleteFileA(path.c_str())) return true;
  error = ErrnoOf(GetLastError());
  return false;
}

bool SyncFolder(const std::string&, int&) { return true; }

FolderLock LockFolder(const std::string& folder, int seconds, int& error, bool shared) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  path.append(FolderLockName);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // An exclusive holder shares it with nobody, so that no other holder
    // can open it; shared holders share it with one another. The system
    // removes it when its last handle closes.
    const DWORD sharing = shared ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return FolderLock{reinterpret_cast<std::intptr_t>(handle)};
    const DWORD code = GetLastError();
    // Another holder, or one whose file is being removed.
    const bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED;
    if (!held || std::chrono::steady_clock::now() >= deadline) {
      error = code == ERROR_SHARING_VIOLATION ? EWOULDBLOCK : ErrnoOf(code);
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void UnlockFolder(FolderLock& lock) {
  if (!lock.Held()) return;
  CloseHandle(reinterpret_cast<HANDLE>(lock.handle));
  lock.handle = -1;
}

}  // namespace qbbs::platform

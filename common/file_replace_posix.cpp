#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/file_kind_posix.h"
#include "common/file_replace.h"
#include "common/platform.h"

namespace qbbs::platform {
namespace {

// Copies the bytes of `fd` to `out`; false with `error` set.
bool CopyBytes(int fd, int out, int& error) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      return false;
    }
    if (got == 0) return true;
    if (const Status written = WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(got))); !written) {
      error = written.Error();
      return false;
    }
  }
}

bool CopyFile(const std::string& path, const std::string& keep, int& error) {
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISREG(info.st_mode) ? errno : EINVAL;
    close(fd);
    return false;
  }
  const FileAccess access{static_cast<std::uint32_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
  int out = CreateFileLike(keep, access, error);
  if (out < 0) {
    close(fd);
    return false;
  }
  bool copied = CopyBytes(fd, out, error) && fsync(out) == 0;
  if (!copied && error == 0) error = errno;
  close(fd);
  const Status closed = CloseFile(out);
  if (!closed) error = closed.Error();
  copied = closed && copied;
  if (!copied) unlink(keep.c_str());
  return copied;
}

}  // namespace

FileKind KindOf(const std::string& path, int& error) {
  struct stat info {};
  error = 0;
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return FileKind::Absent;
    error = errno;
    return FileKind::Unknown;
  }
  if (!S_ISLNK(info.st_mode)) return KindOfMode(info.st_mode);
  if (stat(path.c_str(), &info) == 0) return KindOfMode(info.st_mode);
  if (errno == ENOENT) return FileKind::BrokenLink;
  error = errno;
  return FileKind::Unknown;
}

std::optional<FileAccess> AccessOf(const std::string& path, int& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = errno;
    return std::nullopt;
  }
  return FileAccess{static_cast<std::uint32_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
}

int CreateFileLike(const std::string& path, const std::optional<FileAccess>& like, int& error) {
  // A replacement starts open to its owner alone, so that nobody the old
  // file kept out can open it before it has the old file's access.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, like ? 0600 : 0666);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (!like) return fd;
  // The owner first: a change of owner clears the set-user-ID and
  // set-group-ID bits that the permission bits then give back. Without the
  // privilege the owner stays this run's, and the group is kept where the
  // run belongs to it.
  if (fchown(fd, static_cast<uid_t>(like->owner), static_cast<gid_t>(like->group)) != 0) {
    if (fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(like->group)) != 0) {
      // Neither may be given: the file stays this run's.
    }
  }
  if (fchmod(fd, static_cast<mode_t>(like->mode)) != 0) {
    error = errno;
    close(fd);
    unlink(path.c_str());
    return -1;
  }
  return fd;
}

bool KeepUnderSecondName(const std::string& path, const std::string& keep, int& error) {
  if (link(path.c_str(), keep.c_str()) == 0) return true;
  error = errno;
  // Only a file system without hard links gets a copy.
  if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK && error != EXDEV) return false;
  error = 0;
  return CopyFile(path, keep, error);
}

bool RenameOver(const std::string& from, const std::string& to, int& error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  error = errno;
  return false;
}

bool RemoveEntry(const std::string& path, int& error) {
  if (unlink(path.c_str()) == 0) return true;
  error = errno;
  return false;
}

bool SyncFolder(const std::string& folder, int& error) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  // Some file systems take no fsync of a folder; their names are as safe
  // as they get.
  const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  if (!synced) error = errno;
  close(fd);
  return synced;
}

FolderLock LockFolder(const std::string& folder, int seconds, int& error, bool shared) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return {};
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) return FolderLock{fd};
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error = errno;
  close(fd);
  return {};
}

void UnlockFolder(FolderLock& lock) {
  if (!lock.Held()) return;
  // Closing the only descriptor of the lock drops it.
  close(static_cast<int>(lock.handle));
  lock.handle = -1;
}

}  // namespace qbbs::platform

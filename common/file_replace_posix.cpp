#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#include "common/file_kind_posix.h"
#include "common/file_replace.h"
#include "common/platform.h"

namespace qbbs::platform {

// The descriptor of a Folder, for the functions here alone.
struct FolderAccess {
  static int Fd(const Folder& folder) { return static_cast<int>(folder.handle_); }
  static Folder Made(int fd, const std::string& shown) {
    Folder folder;
    folder.handle_ = fd;
    folder.shown_ = shown;
    return folder;
  }
};

namespace {

int FdOf(const Folder& folder) { return FolderAccess::Fd(folder); }

EntryInfo InfoFrom(const struct stat& info) {
  EntryInfo entry;
  entry.kind = KindOfMode(info.st_mode);
  entry.device = static_cast<std::uint64_t>(info.st_dev);
  entry.file = static_cast<std::uint64_t>(info.st_ino);
  entry.links = static_cast<std::uint64_t>(info.st_nlink);
  entry.size = static_cast<std::uint64_t>(info.st_size);
  entry.access = FileAccess{static_cast<std::uint32_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
  return entry;
}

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

// `keep` made a copy of the regular file `name`, where the file system has
// no second names.
bool CopyEntry(const Folder& folder, const std::string& name, const std::string& keep, int& error) {
  FileKind kind = FileKind::Unknown;
  EntryInfo info;
  const int fd = OpenEntry(folder, name, false, kind, error, &info);
  if (fd < 0) {
    if (error == 0) error = EINVAL;
    return false;
  }
  const int out = CreateEntry(folder, keep, info.access, error);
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
  if (!copied) unlinkat(FdOf(folder), keep.c_str(), 0);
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

FileAccess NewFileAccess() {
  // The umask can only be read by setting it; it is put back at once.
  const mode_t mask = umask(077);
  umask(mask);
  return FileAccess{static_cast<std::uint32_t>(0666 & ~mask), -1, -1};
}

Folder::~Folder() {
  if (handle_ != -1) close(static_cast<int>(handle_));
}

Folder::Folder(Folder&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      lock_(std::exchange(other.lock_, -1)),
      shown_(std::move(other.shown_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, -1);
    lock_ = std::exchange(other.lock_, -1);
    shown_ = std::move(other.shown_);
  }
  return *this;
}

Folder OpenFolder(const std::string& path, int& error) {
  // O_DIRECTORY refuses anything else before it is opened, a named pipe
  // included: nothing waits.
  const char* name = path.empty() ? "." : path.c_str();
  int fd = open(name, O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  // A folder this run may search but not read still names its entries.
  if (fd < 0 && errno == EACCES) fd = open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return {};
  }
  return FolderAccess::Made(fd, path);
}

std::optional<EntryInfo> InfoAt(const Folder& folder, const std::string& name, bool followLink, int& error) {
  struct stat info {};
  if (fstatat(FdOf(folder), name.c_str(), &info, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0) return InfoFrom(info);
  if (errno == ENOENT) {
    // A link to nothing has an entry of its own.
    if (followLink && fstatat(FdOf(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      EntryInfo broken = InfoFrom(info);
      broken.kind = FileKind::BrokenLink;
      return broken;
    }
    return EntryInfo{};
  }
  error = errno;
  return std::nullopt;
}

std::optional<EntryInfo> InfoOf(int fd, int& error) {
  struct stat info {};
  if (fstat(fd, &info) == 0) return InfoFrom(info);
  error = errno;
  return std::nullopt;
}

Result<std::vector<std::string>> ListEntries(const Folder& folder) {
  // Through a descriptor of its own, whose position is its own: the
  // folder's is shared by every listing.
  const int fd = openat(FdOf(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return SystemError{errno};
  Result<std::vector<std::string>> names = ListOpenFolder(fd);
  close(fd);
  if (names) std::erase_if(*names, [](const std::string& name) { return name == "." || name == ".."; });
  return names;
}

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
  // Without blocking all the same: the name may have been given to a named
  // pipe since it was looked at.
  const int fd =
      openat(FdOf(folder), name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    error = errno;
    kind = error == ELOOP && !followLink ? FileKind::Link : FileKind::Unknown;
    if (kind == FileKind::Link) error = 0;
    return -1;
  }
  const std::optional<EntryInfo> opened = InfoOf(fd, error);
  if (!opened || opened->kind != FileKind::Regular) {
    kind = opened ? opened->kind : FileKind::Unknown;
    close(fd);
    return -1;
  }
  if (info) *info = *opened;
  return fd;
}

int CreateEntry(const Folder& folder, const std::string& name, const std::optional<FileAccess>& like, int& error) {
  const int fd =
      openat(FdOf(folder), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  // The umask may have taken bits of 0600 away; nobody else may open the
  // file before it has its own access.
  const FileAccess access = like.value_or(FileAccess{0600, -1, -1});
  // The owner first: a change of owner clears the set-user-ID and
  // set-group-ID bits that the permission bits then give back. Without the
  // privilege the owner stays this run's, and the group is kept where the
  // run belongs to it.
  if (access.owner != -1 || access.group != -1) {
    if (fchown(fd, static_cast<uid_t>(access.owner), static_cast<gid_t>(access.group)) != 0) {
      if (fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(access.group)) != 0) {
        // Neither may be given: the file stays this run's.
      }
    }
  }
  if (fchmod(fd, static_cast<mode_t>(access.mode)) != 0) {
    error = errno;
    close(fd);
    unlinkat(FdOf(folder), name.c_str(), 0);
    return -1;
  }
  return fd;
}

bool KeepUnderSecondName(const Folder& folder, const std::string& name, const std::string& keep, int& error) {
  // Without AT_SYMLINK_FOLLOW: the entry itself gets the second name.
  if (linkat(FdOf(folder), name.c_str(), FdOf(folder), keep.c_str(), 0) == 0) return true;
  error = errno;
  // Only a file system without hard links gets a copy.
  if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK && error != EXDEV) return false;
  error = 0;
  return CopyEntry(folder, name, keep, error);
}

bool RenameEntry(const Folder& folder, const std::string& from, const std::string& to, int& error) {
  if (renameat(FdOf(folder), from.c_str(), FdOf(folder), to.c_str()) == 0) return true;
  error = errno;
  return false;
}

bool RemoveEntry(const Folder& folder, const std::string& name, int& error) {
  if (unlinkat(FdOf(folder), name.c_str(), 0) == 0) return true;
  error = errno;
  return false;
}

std::optional<std::string> LinkText(const Folder& folder, const std::string& name, int& error) {
  std::string text(4096, '\0');
  const ssize_t got = readlinkat(FdOf(folder), name.c_str(), text.data(), text.size());
  if (got < 0) {
    error = errno;
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::string ResolvedPath(const Folder& folder, const std::string& name) {
  // Through the descriptor's own entry in /proc, which names the folder
  // opened wherever it now is.
  std::error_code error;
  const std::filesystem::path resolved =
      std::filesystem::canonical("/proc/self/fd/" + std::to_string(FdOf(folder)) + "/" + name, error);
  return error ? "" : resolved.string();
}

bool IsSameFolder(const Folder& folder, const std::string& path) {
  struct stat there {
  }, own{};
  return fstatat(FdOf(folder), path.c_str(), &there, 0) == 0 && fstat(FdOf(folder), &own) == 0 &&
         S_ISDIR(there.st_mode) && there.st_dev == own.st_dev && there.st_ino == own.st_ino;
}

bool SyncFolder(const Folder& folder, int& error) {
  // Some file systems take no fsync of a folder; their names are as safe
  // as they get.
  if (fsync(FdOf(folder)) == 0 || errno == EINVAL || errno == EROFS) return true;
  error = errno;
  return false;
}

LockTaken LockFolder(Folder& folder, int seconds, bool shared, int& error) {
  const int fd = FdOf(folder);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) return LockTaken::Held;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // A shared lock taken now says that only readers held it.
      if (shared || flock(fd, LOCK_SH | LOCK_NB) != 0) return LockTaken::HeldByWriter;
      flock(fd, LOCK_UN);
      return LockTaken::HeldByReaders;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error = errno;
  return LockTaken::Failed;
}

}  // namespace qbbs::platform

#include "common/platform.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <clocale>
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <new>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "common/runtime_error.h"

namespace qbbs::platform {
namespace {

// Called by operator new when memory runs out: the run ends with the
// memory run-time error instead of an uncaught exception. Nothing here
// allocates: a fixed text, write(2) and _exit.
void OutOfMemory() {
  static constexpr char Message[] = "Runtime error 203: out of memory\r\n";
  ssize_t ignored = write(2, Message, sizeof Message - 1);
  (void)ignored;
  _exit(OutOfMemoryError);
}

// True when `fd` is a terminal whose foreground process group is this
// process's: only then may the program write to it without being stopped
// (SIGTTOU) or clear a screen that another job is using.
bool IsForegroundTerminal(int fd) { return isatty(fd) == 1 && tcgetpgrp(fd) == getpgrp(); }

}  // namespace

StartState PrepareProcess(const char* nullDevice) {
  StartState state;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) state.outputWasClosed = true;
    // open() takes the lowest free descriptor, which is this one. Where the
    // null device cannot be opened, the root folder opened for no access
    // holds the place instead: writes to it fail, but no report or
    // configuration file can take a standard descriptor and receive
    // console text.
    int held = open(nullDevice, O_RDWR);
    if (held == -1) held = open("/", O_PATH);
    if (held != -1 && held != fd) close(held);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::set_new_handler(OutOfMemory);
  return state;
}

Display OpenDisplay() {
  int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd != -1 && IsForegroundTerminal(fd)) return Display{fd, true};
  if (fd != -1) close(fd);
  // A run in the background of a terminal shows its display text on
  // standard error, and a write there must not stop the run when the
  // terminal has "stty tostop" set: the text goes out as a background job's
  // output does without it.
  if (isatty(2) == 1 && tcgetpgrp(2) != getpgrp()) std::signal(SIGTTOU, SIG_IGN);
  return Display{2, false};
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

std::string_view ClearDisplay(int fd) {
  // A terminal that cannot take escape codes (TERM unset, empty or "dumb")
  // would show them as text; a terminal this run is not in the foreground
  // of belongs to another job.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return "";
  if (!IsForegroundTerminal(fd)) return "";
  return "\x1b[H\x1b[2J";
}

bool ShowsUtf8(int fd) {
  if (!IsTerminal(fd)) return false;
  // The user's locale is consulted and the "C" locale put back at once, so
  // that nothing else the program does depends on the locale.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "")) {
    const std::string codeset = nl_langinfo(CODESET);
    utf8 = codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

int OpenConfigFile(const std::string& path, ConfigSharing) {
  if (path.empty()) return -1;
  // The package's files count as present only where they could be opened
  // for reading and writing, which the system answers for the effective
  // ids; the file is then opened for reading only, as nothing is written.
  if (faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
    EndRunOnResourceShortage(errno, path);
    return -1;
  }
  // Without blocking, so that a named pipe does not wait for a writer. The
  // flag stays: records are read with pread, which a regular file or a
  // device answers as it would without it, and a pipe refuses anyway.
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    EndRunOnResourceShortage(errno, path);
    return -1;
  }
  struct stat info {};
  // A folder does not open for writing, so it is no configuration file.
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

int OpenReportFile(const std::string& name, int& systemError) {
  // Opened without blocking, so that a named pipe under the report's name
  // that nobody reads fails (ENXIO) instead of waiting for ever; writes
  // then block as usual. Not emptied here: that waits for the lock and for
  // the check that the report is none of the run's inputs.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
  systemError = fd < 0 ? errno : 0;
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool LockReportFile(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX) == 0) return true;
    if (errno == EINTR) continue;
    // A file the system cannot lock (some network file systems) is
    // written unlocked, as it always was.
    return errno != EBADF;
  }
}

bool EmptyReportFile(int fd, int& systemError) {
  systemError = ftruncate(fd, 0) == 0 ? 0 : errno;
  return systemError == 0;
}

namespace {

FileIdentity IdentityFrom(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                      S_ISREG(info.st_mode)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return std::nullopt;
  return IdentityFrom(info);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityFrom(info);
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names, int& systemError) {
  systemError = 0;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) {
    systemError = errno;
    return false;
  }
  errno = 0;
  for (dirent* entry; (entry = readdir(dir)) != nullptr; errno = 0) names.emplace_back(entry->d_name);
  systemError = errno;
  closedir(dir);
  return systemError == 0;
}

int CreateErrorNumber(int systemError) {
  switch (systemError) {
    case ENOENT:
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    default:
      return WriteFailedError;
  }
}

std::size_t ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t got = pread(fd, out.data() + done, out.size() - done,
                        static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t put = write(fd, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor left non-blocking by whoever started the program:
      // wait until it takes more, as a blocking write would.
      pollfd ready{fd, POLLOUT, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      return false;
    }
    if (put < 0) return false;
    if (put == 0) {
      errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool CloseFile(int fd) { return close(fd) == 0 || errno == EINTR; }

std::string SystemErrorText(int systemError) { return std::strerror(systemError); }

std::string ErrorText(int errorNumber) { return std::strerror(errorNumber); }

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

int CreateNewFile(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
}

bool SyncFile(int fd) { return fsync(fd) == 0; }

bool MoveIntoPlace(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

namespace {

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

std::optional<FileView> FileView::Open(const std::string& path, std::size_t limit, bool& tooLarge) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  tooLarge = static_cast<std::uintmax_t>(info.st_size) > limit;
  if (tooLarge) {
    close(fd);
    return std::nullopt;
  }
  const std::size_t size = static_cast<std::size_t>(info.st_size), page = PageSize();
  const std::size_t fileRoom = (size + page - 1) / page * page;
  // The file's pages, then a page of zero bytes; the part of the file's
  // last page past its end is zero bytes too.
  const std::size_t mapped = fileRoom + page;
  void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) {
    close(fd);
    return std::nullopt;
  }
  if (size > 0 && mmap(base, fileRoom, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
    munmap(base, mapped);
    close(fd);
    return std::nullopt;
  }
  close(fd);
  return FileView(static_cast<char*>(base), size, mapped);
}

FileView::FileView(FileView&& other) noexcept
    : data_(other.data_), size_(other.size_), mapped_(other.mapped_), releasedUpTo_(other.releasedUpTo_) {
  other.data_ = nullptr;
}

FileView::~FileView() {
  if (data_) munmap(data_, mapped_);
}

void FileView::Release(const char* from, const char* to) {
  const std::size_t page = PageSize();
  // A stretch that follows on from the pages let go of already takes the
  // page it starts in along with it.
  const std::size_t start = static_cast<std::size_t>(from - data_);
  const std::size_t end = static_cast<std::size_t>(to - data_) / page * page;
  const bool follows = start / page * page <= releasedUpTo_ && end > releasedUpTo_;
  const std::size_t first = follows ? releasedUpTo_ : (start + page - 1) / page * page;
  if (end <= first) return;
  madvise(data_ + first, end - first, MADV_DONTNEED);
  if (follows) releasedUpTo_ = end;
}

}  // namespace qbbs::platform

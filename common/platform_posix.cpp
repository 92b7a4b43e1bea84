#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "common/platform.h"

namespace qbbs::platform {
namespace {

// True when `fd` is a terminal whose foreground process group is this
// process's: only then may the program write to it without being stopped
// (SIGTTOU) or clear a screen that another job is using.
bool InForegroundOf(int fd) { return tcgetpgrp(fd) == getpgrp(); }

SystemError LastError() { return SystemError{errno}; }

FileIdentity IdentityFrom(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                      S_ISREG(info.st_mode), S_ISDIR(info.st_mode)};
}

// Whether each of descriptors 0 to 2 is closed, in one call where the
// system allows it.
void FindClosedStandardDescriptors(bool (&closed)[3]) {
  pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (poll(standard, 3, 0) >= 0) {
    for (int fd = 0; fd <= 2; ++fd) closed[fd] = (standard[fd].revents & POLLNVAL) != 0;
    return;
  }
  for (int fd = 0; fd <= 2; ++fd) closed[fd] = fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

StartState PrepareProcess(const char* nullDevice) {
  StartState state;
  bool closed[3] = {};
  FindClosedStandardDescriptors(closed);
  for (int fd = 0; fd <= 2; ++fd) {
    if (!closed[fd]) continue;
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
  return state;
}

Display OpenDisplay() {
  int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd != -1 && isatty(fd) == 1 && InForegroundOf(fd)) return Display{fd, true, true, true};
  if (fd != -1) close(fd);
  // A run in the background of a terminal shows its display text on
  // standard error, and a write there must not stop the run when the
  // terminal has "stty tostop" set: the text goes out as a background job's
  // output does without it.
  Display display{2, false, isatty(2) == 1, false};
  if (display.terminal) display.foreground = InForegroundOf(2);
  if (display.terminal && !display.foreground) std::signal(SIGTTOU, SIG_IGN);
  return display;
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

std::string_view ClearDisplay(const Display& display) {
  // A terminal that cannot take escape codes (TERM unset, empty or "dumb")
  // would show them as text; a terminal this run is not in the foreground
  // of belongs to another job.
  if (!display.terminal || !display.foreground) return "";
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return "";
  return "\x1b[H\x1b[2J";
}

bool TerminalsShowUtf8() {
  // The user's locale is consulted through a locale object of its own, made
  // this thread's for the one question and then let go of, so that the
  // process's locale, and with it everything else the program does, stays
  // the "C" locale. The question is asked under uselocale rather than of
  // nl_langinfo_l, which in the statically linked programs answers for the
  // "C" locale whatever it is given.
  const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return false;
  const locale_t before = uselocale(user);
  const std::string codeset = nl_langinfo(CODESET);
  uselocale(before);
  freelocale(user);
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

Result<int> OpenConfigFile(const std::string& path, ConfigSharing, const std::optional<FileIdentity>& known) {
  if (path.empty()) return SystemError{ENOENT};
  // The package's files count as present only where they could be opened
  // for reading and writing, which the system answers for the effective
  // ids; the file is then opened for reading only, as nothing is written.
  if (faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0) return LastError();
  // A folder does not open for writing, so it is no configuration file.
  if (known && known->directory) return SystemError{EISDIR};
  // Without blocking, so that a named pipe does not wait for a writer. The
  // flag stays: records are read with pread, which a regular file or a
  // device answers as it would without it, and a pipe refuses anyway.
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return LastError();
  if (known) return fd;
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return SystemError{EISDIR};
  }
  return fd;
}

Result<OpenedReport> OpenReportFile(const std::string& name) {
  // A report that is not there yet is made new, and a file made now is no
  // other file: nothing to compare it with.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd >= 0) return OpenedReport{fd, true, std::nullopt};
  // Whatever kept the new file from being made, the ordinary open decides.
  // It is made without blocking, so that a named pipe under the report's
  // name that nobody reads fails (ENXIO) instead of waiting for ever. Not
  // emptied here: that waits for the lock and for the check that the
  // report is none of the board's files.
  fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return LastError();
  OpenedReport opened{fd, false, std::nullopt};
  if (Result<FileIdentity> identity = IdentityOf(fd)) opened.identity = *identity;
  // A write to a regular file never waits; any other file then blocks as
  // usual (of the flags opened with, only O_NONBLOCK is one that F_SETFL
  // changes).
  if (!opened.identity || !opened.identity->regular) fcntl(fd, F_SETFL, 0);
  return opened;
}

Result<bool> TryLockReportFile(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    // A file the system cannot lock (some network file systems) is
    // written unlocked, as it always was.
    if (errno == EBADF) return LastError();
    return true;
  }
}

void PauseMilliseconds(int milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

Status EmptyReportFile(int fd) {
  if (ftruncate(fd, 0) != 0) return LastError();
  return {};
}

Result<FileIdentity> IdentityOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return LastError();
  return IdentityFrom(info);
}

Result<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return LastError();
  return IdentityFrom(info);
}

Result<std::uint64_t> SizeOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return LastError();
  return static_cast<std::uint64_t>(info.st_size);
}

Result<bool> EntryExists(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return LastError();
}

Result<std::vector<std::string>> ListFolder(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  Result<std::vector<std::string>> names = ListOpenFolder(fd);
  close(fd);
  return names;
}

Result<std::vector<std::string>> ListOpenFolder(int fd) {
  // Read with getdents64 into a buffer of its own, which takes neither the
  // stat call nor the heap buffer of opendir.
  std::vector<std::string> names;
  alignas(dirent64) char buffer[8192];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastError();
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      names.emplace_back(entry->d_name);
      at += entry->d_reclen;
    }
  }
  return names;
}

int DosErrorNumber(int systemError) {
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
      return 0;
  }
}

std::size_t ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t got = pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

Status WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t put = write(fd, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor left non-blocking by whoever started the program:
      // wait until it takes more, as a blocking write would.
      pollfd ready{fd, POLLOUT, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      return LastError();
    }
    if (put < 0) return LastError();
    if (put == 0) {
      errno = EIO;
      return LastError();
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return {};
}

Status CloseFile(int fd) {
  if (close(fd) == 0 || errno == EINTR) return {};
  return LastError();
}

std::string SystemErrorText(int systemError) { return std::strerror(systemError); }

std::string ErrorText(int errorNumber) { return std::strerror(errorNumber); }

std::vector<std::string> CommandLineWords(int argc, char* argv[]) { return {argv + std::min(argc, 1), argv + argc}; }

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool SyncFile(int fd) { return fsync(fd) == 0; }

Status Rewind(int fd) {
  if (lseek(fd, 0, SEEK_SET) == 0) return {};
  return LastError();
}

ThreadUtf8Characters::ThreadUtf8Characters() {
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) return;
  utf8_ = utf8;
  previous_ = uselocale(utf8);
}

ThreadUtf8Characters::~ThreadUtf8Characters() {
  if (!utf8_) return;
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(utf8_));
}

Result<FileStamp> StampOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return LastError();
  return FileStamp{{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                    S_ISREG(info.st_mode), S_ISDIR(info.st_mode)},
                   static_cast<std::uint64_t>(info.st_size),
                   info.st_mtim.tv_sec,
                   info.st_mtim.tv_nsec,
                   info.st_ctim.tv_sec,
                   info.st_ctim.tv_nsec};
}

}  // namespace qbbs::platform

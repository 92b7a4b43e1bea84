#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <clocale>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

namespace qbbs::platform {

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
  return state;
}

Display OpenDisplay() {
  int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd == -1) return Display{2, false};
  return Display{fd, true};
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

void SetConfigFileSharing(ConfigSharing) {}

std::string_view ClearDisplay(int) { return "\x1b[H\x1b[2J"; }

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

int OpenConfigFile(const std::string& path) {
  if (path.empty()) return -1;
  return open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

int CreateReportFile(const std::string& name, int& systemError) {
  // Opened without blocking, so that a named pipe under the report's name
  // that nobody reads fails (ENXIO) instead of waiting for ever; writes
  // then block as usual.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
  systemError = fd < 0 ? errno : 0;
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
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

bool ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t got = pread(fd, out.data() + done, out.size() - done,
                        static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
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

}  // namespace qbbs::platform

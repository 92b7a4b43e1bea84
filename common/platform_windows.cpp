#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "platform.h"

namespace qbbs::platform {
namespace {

ConfigSharing configSharing = ConfigSharing::DenyNone;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool HasHandle(int fd) {
  HANDLE handle = HandleOf(fd);
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && handle != reinterpret_cast<HANDLE>(-2);
}

// The console's output code page before the program set it to 437; put back
// at exit so that the user's console is left as it was found.
UINT savedOutputCodePage = 0;

void RestoreOutputCodePage() {
  if (savedOutputCodePage != 0) SetConsoleOutputCP(savedOutputCodePage);
}

}  // namespace

StartState PrepareProcess(const char* nullDevice) {
  StartState state;
  for (int fd = 0; fd <= 2; ++fd) {
    if (!HasHandle(fd)) {
      if (fd == 1) state.outputWasClosed = true;
      // Keeps the descriptor taken, so that no file the program opens gets it.
      int held = _open(nullDevice, _O_RDWR | _O_BINARY);
      if (held != -1 && held != fd) {
        _dup2(held, fd);
        _close(held);
      }
    }
    // Bytes go out as written: no CR is put before each LF.
    _setmode(fd, _O_BINARY);
  }
  return state;
}

Display OpenDisplay() {
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return Display{2, false};
  // A handle that does not answer as a console has no screen behind it.
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) {
    CloseHandle(console);
    return Display{2, false};
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_BINARY);
  if (fd == -1) {
    CloseHandle(console);
    return Display{2, false};
  }
  return Display{fd, true};
}

bool IsTerminal(int fd) {
  DWORD mode = 0;
  return HasHandle(fd) && GetConsoleMode(HandleOf(fd), &mode) != 0;
}

bool ShowsUtf8(int fd) {
  // A console shows the banner's bytes as they are once its output code page
  // is 437, the code page they are written in.
  if (IsTerminal(fd) && savedOutputCodePage == 0) {
    UINT current = GetConsoleOutputCP();
    if (current != 437 && SetConsoleOutputCP(437)) {
      savedOutputCodePage = current;
      std::atexit(RestoreOutputCodePage);
    }
  }
  return false;
}

void SetConfigFileSharing(ConfigSharing sharing) { configSharing = sharing; }

std::string_view ClearDisplay(int fd) {
  HANDLE console = HandleOf(fd);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return "";
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD home{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterA(console, ' ', cells, home, &done);
  FillConsoleOutputAttribute(console, info.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(console, home);
  return "";
}

int OpenConfigFile(const std::string& path) {
  if (path.empty()) return -1;
  const int share = configSharing == ConfigSharing::DenyNone ? _SH_DENYNO : _SH_DENYRW;
  return _sopen(path.c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT, share);
}

int CreateReportFile(const std::string& name, int& systemError) {
  _doserrno = 0;
  int fd = _sopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE);
  systemError = 0;
  if (fd < 0) systemError = _doserrno != 0 ? static_cast<int>(_doserrno) : static_cast<int>(GetLastError());
  return fd;
}

int CreateErrorNumber(int systemError) {
  switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return 3;
    case ERROR_TOO_MANY_OPEN_FILES:
      return 4;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return 5;
    default:
      return WriteFailedError;
  }
}

std::string SystemErrorText(int systemError) {
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(systemError), 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) {
    text[--length] = '\0';
  }
  if (length == 0) return "system error " + std::to_string(systemError);
  return std::string(text, length);
}

bool ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t chunk = std::min<std::size_t>(out.size() - done, 1u << 30);
    int got = _read(fd, out.data() + done, static_cast<unsigned>(chunk));
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const std::size_t chunk = std::min<std::size_t>(data.size(), 1u << 30);
    int put = _write(fd, data.data(), static_cast<unsigned>(chunk));
    if (put < 0) {
      // A pipe whose reader has gone: the C library calls that an invalid argument.
      if (_doserrno == ERROR_NO_DATA) errno = EPIPE;
      return false;
    }
    if (put == 0) {
      errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool CloseFile(int fd) { return _close(fd) == 0; }

std::string ErrorText(int errorNumber) { return std::strerror(errorNumber); }

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

int CreateNewFile(const std::string& path) {
  return _sopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYRW,
                _S_IREAD | _S_IWRITE);
}

bool SyncFile(int fd) { return _commit(fd) == 0; }

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const std::string& path) { return _unlink(path.c_str()) == 0; }

}  // namespace qbbs::platform

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <iterator>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#include <shellapi.h>

#include "common/platform.h"
#include "common/windows_text.h"

namespace qbbs::platform {
namespace {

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

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK && !directory;
  return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                      regular, directory};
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
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  // Standard error stands in for a display that cannot be had.
  auto standardError = [] {
    const bool terminal = IsTerminal(2);
    return Display{2, false, terminal, terminal};
  };
  if (console == INVALID_HANDLE_VALUE) return standardError();
  // A handle that does not answer as a console has no screen behind it.
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) {
    CloseHandle(console);
    return standardError();
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_BINARY);
  if (fd == -1) {
    CloseHandle(console);
    return standardError();
  }
  return Display{fd, true, true, true};
}

bool IsTerminal(int fd) {
  DWORD mode = 0;
  return HasHandle(fd) && GetConsoleMode(HandleOf(fd), &mode) != 0;
}

bool TerminalsShowUtf8() {
  // A console shows the banner's bytes as they are once its output code page
  // is 437, the code page they are written in.
  if (savedOutputCodePage == 0) {
    UINT current = GetConsoleOutputCP();
    if (current != 437 && SetConsoleOutputCP(437)) {
      savedOutputCodePage = current;
      std::atexit(RestoreOutputCodePage);
    }
  }
  return false;
}

std::string_view ClearDisplay(const Display& display) {
  if (!display.terminal) return "";
  HANDLE console = HandleOf(display.fd);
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

Result<int> OpenConfigFile(const std::string& path, ConfigSharing sharing, const std::optional<FileIdentity>&) {
  if (path.empty()) return SystemError{ENOENT};
  // Windows has sharing modes: the file is opened for reading and writing
  // with the program's sharing mode, which is what keeps other programs
  // out while an exclusive run reads it. Nothing is written through it. A
  // folder does not open this way.
  const int share = sharing == ConfigSharing::DenyNone ? _SH_DENYNO : _SH_DENYRW;
  int fd = _wsopen(WideOf(path).c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT, share);
  if (fd < 0) return SystemError{errno != 0 ? errno : EACCES};
  return fd;
}

Result<OpenedReport> OpenReportFile(const std::string& name) {
  _doserrno = 0;
  int fd =
      _wsopen(WideOf(name).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    const int error = _doserrno != 0 ? static_cast<int>(_doserrno) : static_cast<int>(GetLastError());
    return SystemError{error != 0 ? error : ERROR_ACCESS_DENIED};
  }
  OpenedReport opened{fd, false, std::nullopt};
  if (std::optional<FileIdentity> identity = IdentityOfHandle(HandleOf(fd))) opened.identity = *identity;
  return opened;
}

Result<bool> TryLockReportFile(int fd) {
  // Windows locks are mandatory: a lock on the report's contents would keep
  // other programs from reading it during the run. The lock is taken on one
  // byte far beyond any report's end instead, which every run asks for and
  // no read or write touches.
  HANDLE handle = HandleOf(fd);
  OVERLAPPED place{};
  place.Offset = 0;
  place.OffsetHigh = 0x7FFFFFFF;
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
  // A file the system cannot lock (a device, some network shares) is
  // written unlocked, as it always was.
  if (error == ERROR_INVALID_HANDLE) return SystemError{EBADF};
  return true;
}

void PauseMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

Status EmptyReportFile(int fd) {
  if (_chsize_s(fd, 0) == 0) return {};
  const int error = static_cast<int>(GetLastError());
  return SystemError{error != 0 ? error : ERROR_ACCESS_DENIED};
}

namespace {

// The C library error number for a Windows error code of a failed search
// or open: only a lack of resources is told apart from absence.
int ErrorNumberOf(DWORD error) {
  return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ? ENOMEM
         : error == ERROR_TOO_MANY_OPEN_FILES                           ? EMFILE
                                                                        : ENOENT;
}

}  // namespace

Result<FileIdentity> IdentityOf(int fd) {
  if (!HasHandle(fd)) return SystemError{EBADF};
  std::optional<FileIdentity> identity = IdentityOfHandle(HandleOf(fd));
  if (!identity) return SystemError{ErrorNumberOf(GetLastError())};
  return *identity;
}

Result<FileIdentity> IdentityOf(const std::string& path) {
  HANDLE handle = CreateFileW(WideOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return SystemError{ErrorNumberOf(GetLastError())};
  std::optional<FileIdentity> identity = IdentityOfHandle(handle);
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (!identity) return SystemError{ErrorNumberOf(error)};
  return *identity;
}

Result<std::uint64_t> SizeOf(int fd) {
  struct _stat64 info {};
  if (_fstat64(fd, &info) != 0) return SystemError{errno};
  return static_cast<std::uint64_t>(info.st_size);
}

Result<bool> EntryExists(const std::string& path) {
  if (GetFileAttributesW(WideOf(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const int error = ErrorNumberOf(GetLastError());
  if (error == ENOENT) return false;
  return SystemError{error};
}

Result<std::vector<std::string>> ListFolder(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  // Every entry of the folder, whether or not its name ends in a separator
  // ("C:" is the current folder of drive C).
  std::string pattern = folder;
  if (!pattern.empty() && TrailingSeparators.find(pattern.back()) == std::string_view::npos && pattern.back() != ':') {
    pattern.push_back(DirectorySeparator);
  }
  HANDLE search = FindFirstFileW(WideOf(pattern + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return SystemError{ErrorNumberOf(GetLastError())};
  std::vector<std::string> names;
  do {
    names.push_back(Utf8Of(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

int DosErrorNumber(int systemError) {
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
      return 0;
  }
}

std::string SystemErrorText(int systemError) {
  wchar_t text[512] = {};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(systemError), 0, text, std::size(text), nullptr);
  while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L'.')) {
    text[--length] = L'\0';
  }
  if (length == 0) return "system error " + std::to_string(systemError);
  return Utf8Of(std::wstring_view(text, length));
}

std::size_t ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return 0;
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t chunk = std::min<std::size_t>(out.size() - done, 1u << 30);
    int got = _read(fd, out.data() + done, static_cast<unsigned>(chunk));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

Status WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const std::size_t chunk = std::min<std::size_t>(data.size(), 1u << 30);
    int put = _write(fd, data.data(), static_cast<unsigned>(chunk));
    if (put < 0) {
      // A pipe whose reader has gone: the C library calls that an invalid argument.
      if (_doserrno == ERROR_NO_DATA) errno = EPIPE;
      return SystemError{errno != 0 ? errno : EIO};
    }
    if (put == 0) {
      errno = EIO;
      return SystemError{EIO};
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return {};
}

Status CloseFile(int fd) {
  if (_close(fd) == 0) return {};
  return SystemError{errno != 0 ? errno : EBADF};
}

std::string ErrorText(int errorNumber) { return std::strerror(errorNumber); }

std::vector<std::string> CommandLineWords(int argc, char* argv[]) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv + std::min(argc, 1), argv + argc};
  std::vector<std::string> words;
  for (int i = 1; i < count; ++i) words.push_back(Utf8Of(wide[i]));
  LocalFree(wide);
  return words;
}

std::string EnvironmentValue(const char* name) {
  const wchar_t* value = _wgetenv(WideOf(name).c_str());
  return value ? Utf8Of(value) : "";
}

std::size_t PrivateMemoryInUse() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PagefileUsage;
}

bool SyncFile(int fd) { return _commit(fd) == 0; }

Status Rewind(int fd) {
  if (_lseeki64(fd, 0, SEEK_SET) == 0) return {};
  return SystemError{errno};
}

// Windows converts names by the code page it is given, not by a locale of
// the thread's: there is nothing to change.
ThreadUtf8Characters::ThreadUtf8Characters() = default;
ThreadUtf8Characters::~ThreadUtf8Characters() = default;

// The last write time stands for the change time too.
Result<FileStamp> StampOf(int fd) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(HandleOf(fd), &info)) return SystemError{EIO};
  const std::optional<FileIdentity> identity = IdentityOfHandle(HandleOf(fd));
  const std::int64_t written = static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                                         info.ftLastWriteTime.dwLowDateTime);
  return FileStamp{identity.value_or(FileIdentity{}),
                   (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                   written / 10000000,
                   written % 10000000 * 100,
                   written / 10000000,
                   written % 10000000 * 100};
}

}  // namespace qbbs::platform

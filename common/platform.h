// Everything that differs between operating systems: the display, clearing
// it, opening configuration files, creating the report, the directory
// separator and the error numbers a failed run ends with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qbbs::platform {

#ifdef _WIN32
inline constexpr char DirectorySeparator = '\\';
// Characters a QUICKBBS value may already end in.
inline constexpr std::string_view TrailingSeparators = "\\/";
#else
inline constexpr char DirectorySeparator = '/';
inline constexpr std::string_view TrailingSeparators = "/";
#endif

// How a program opens its configuration files: shared, denying other
// programs nothing, or in the default mode that lets no other program open
// the file meanwhile. Only Windows has sharing modes; elsewhere opening for
// reading and writing is all there is.
enum class ConfigSharing { DenyNone, Exclusive };
void SetConfigFileSharing(ConfigSharing sharing);

// Exit status of a run whose standard output was closed when it started
// (the DOS "invalid handle" number).
inline constexpr int ClosedOutputError = 6;
// Exit status of a write, flush or close that fails.
inline constexpr int WriteFailedError = 101;

struct StartState {
  bool outputWasClosed = false;
};

#ifdef _WIN32
inline constexpr const char* NullDevice = "NUL";
#else
inline constexpr const char* NullDevice = "/dev/null";
#endif

// Keeps descriptors 0 to 2 occupied (on the null device where they were
// closed) so that no file the program opens can take one of them, and turns
// broken pipes and file-size limits into failed writes instead of signals.
StartState PrepareProcess(const char* nullDevice = NullDevice);

// The descriptor that reaches the display: the controlling terminal, or
// standard error where there is none. `owned` tells whether to close it.
struct Display {
  int fd = 2;
  bool owned = false;
};
Display OpenDisplay();

bool IsTerminal(int fd);

// True when `fd` is a terminal that shows UTF-8 (the character set of the
// user's locale), where the banner's code page 437 block bytes would show as
// garbage; the program's own banner is then shown with Unicode blocks.
bool ShowsUtf8(int fd);

// Clears the display behind the terminal `fd` and puts the cursor at its top
// left corner. Returns the bytes that do so, to be written in order with the
// rest (a terminal's escape codes); a Windows console is cleared through its
// own interface at once and gets no bytes.
std::string_view ClearDisplay(int fd);

// Opens an existing configuration file for reading and writing, the access
// the package's files are opened with; nothing is ever written through it.
// Returns -1 when it cannot be opened.
int OpenConfigFile(const std::string& path);

// Creates the report file or empties an existing one. Returns -1 when that
// fails, with the system's own error code in `systemError`.
int CreateReportFile(const std::string& name, int& systemError);

// The run-time error number for a stream that could not be created, in the
// DOS numbering that batch files test.
int CreateErrorNumber(int systemError);
// The text of such a system error code.
std::string SystemErrorText(int systemError);

// Reads exactly out.size() bytes at offset; false when the file ends first
// or the read fails.
bool ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out);

// Writes all of data; false (errno set) when any part cannot be written.
bool WriteAll(int fd, std::string_view data);

bool CloseFile(int fd);

// The text of a C library error number (errno), for run-time error messages.
std::string ErrorText(int errorNumber);

// The value of an environment variable; empty when unset.
std::string EnvironmentValue(const char* name);

// Creates `path` as a new, empty file for writing; -1 when it cannot be
// created or a file of that name exists already.
int CreateNewFile(const std::string& path);

// Makes everything written to `fd` reach the disk.
bool SyncFile(int fd);

// Puts the file `from` in the place of `to` in one step, replacing a file of
// that name: the name holds the old file or the new one, never a part.
bool MoveIntoPlace(const std::string& from, const std::string& to);

bool RemoveFile(const std::string& path);

}  // namespace qbbs::platform

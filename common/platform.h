// Everything that differs between operating systems: the display, clearing
// it, opening configuration files, creating and locking the report, the
// directory separator and what the system's error codes mean. Each call
// gives back what happened (system_result.h); none ends the process or
// prints: what a failure means for the run is the caller's to decide.
#pragma once

#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/system_result.h"

namespace qbbs::platform {

#ifdef _WIN32
inline constexpr char DirectorySeparator = '\\';
// Characters a QUICKBBS value may already end in.
inline constexpr std::string_view TrailingSeparators = "\\/";
#else
inline constexpr char DirectorySeparator = '/';
inline constexpr std::string_view TrailingSeparators = "/";
#endif

// Whether the file system finds a name whatever the letter case it is
// written in, as DOS did (Windows); elsewhere names are matched by hand.
#ifdef _WIN32
inline constexpr bool NamesIgnoreCase = true;
#else
inline constexpr bool NamesIgnoreCase = false;
#endif

// How a program opens its configuration files: shared, denying other
// programs nothing, or in the default mode that lets no other program open
// the file meanwhile. Only Windows has sharing modes; elsewhere opening for
// reading and writing is all there is.
enum class ConfigSharing { DenyNone, Exclusive };

// Whether a call failed with the C library error number `error` for lack
// of resources (descriptors or memory), which tells nothing about the file
// it was asked of.
inline bool ForLackOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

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

// The descriptor that reaches the display: the controlling terminal when it
// is one and this run is in its foreground, otherwise standard error.
// `owned` tells whether to close it; `terminal` whether it is a terminal and
// `foreground` whether this run is in that terminal's foreground, as found
// when it was opened.
struct Display {
  int fd = 2;
  bool owned = false;
  bool terminal = false;
  bool foreground = false;
};
Display OpenDisplay();

bool IsTerminal(int fd);

// True when terminals show UTF-8 (the character set of the user's locale),
// where the banner's code page 437 block bytes would show as garbage; the
// program's own banner is then shown with Unicode blocks. Asked only for a
// descriptor known to be a terminal, and once a run: the answer is the
// same for every terminal of the run.
bool TerminalsShowUtf8();

// Clears the display and puts the cursor at its top left corner. Returns
// the bytes that do so, to be written in order with the rest (a terminal's
// escape codes); a Windows console is cleared through its own interface at
// once and gets no bytes. No bytes either for a display that is no terminal,
// a terminal that takes no escape codes (TERM unset, empty or "dumb") or one
// this run is not in the foreground of.
std::string_view ClearDisplay(const Display& display);

// Which file a descriptor or a path (symbolic links followed) reaches.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool regular = false;
  bool directory = false;
  bool SameFileAs(const FileIdentity& other) const { return device == other.device && file == other.file; }
};
// C library error numbers (errno).
Result<FileIdentity> IdentityOf(int fd);
Result<FileIdentity> IdentityOf(const std::string& path);
// The size of the file open on `fd` now, as the system tells it. Fails with
// a C library error number.
Result<std::uint64_t> SizeOf(int fd);

// Opens an existing configuration file for reading. It counts as present
// only where it could be opened for reading and writing, the access the
// package's files are opened with; nothing is ever written to it. A folder
// is no configuration file (EISDIR): `known`, the identity of `path` where
// this run has taken it already, says so without asking again. Fails with a
// C library error number (errno).
Result<int> OpenConfigFile(const std::string& path, ConfigSharing sharing,
                           const std::optional<FileIdentity>& known = std::nullopt);

// The report file opened for writing. `created`: it did not exist and is a
// new, empty regular file, so it can be no other file the run knows of.
// Otherwise `identity` is which file it is, where the system could tell.
struct OpenedReport {
  int fd = -1;
  bool created = false;
  std::optional<FileIdentity> identity;
};
// Opens the report file for writing, creating it where it does not exist,
// without emptying it. Fails with the system's own error code
// (SystemErrorText).
Result<OpenedReport> OpenReportFile(const std::string& name);
// Tries once to take the report for this run: true when taken (or the
// system cannot lock such a file, which is then written unlocked), false
// while another process holds it. The system drops the lock when the
// process ends. Fails with a C library error number.
Result<bool> TryLockReportFile(int fd);
// Waits about `milliseconds` before the next try.
void PauseMilliseconds(int milliseconds);
// Empties the report, which is a regular file. Fails with the system's own
// error code.
Status EmptyReportFile(int fd);

// Whether `path` names a directory entry of any kind, a broken link
// included. Fails with a C library error number where the system could not
// answer (ENOENT and ENOTDIR are answers: no such entry).
Result<bool> EntryExists(const std::string& path);

// The name of every entry of `folder` (the current one when empty). Fails
// with a C library error number when it cannot be read to its end.
Result<std::vector<std::string>> ListFolder(const std::string& folder);
#ifndef _WIN32
// The same of the folder open on `fd`, read from its position.
Result<std::vector<std::string>> ListOpenFolder(int fd);
#endif

// The DOS error number that the system's own error code `systemError` of a
// failed create stands for: 3 (path not found), 4 (too many open files) or
// 5 (access denied); 0 for any other.
int DosErrorNumber(int systemError);
// The text of such a system error code.
std::string SystemErrorText(int systemError);

// Reads up to out.size() bytes at offset. Returns how many it read: fewer
// only when the file ends first or a read fails.
std::size_t ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out);

// Writes all of data; fails (errno set as well) when any part cannot be
// written, with a C library error number.
Status WriteAll(int fd, std::string_view data);

// Fails with a C library error number (errno set as well).
Status CloseFile(int fd);

// The text of a C library error number (errno), for run-time error messages.
std::string ErrorText(int errorNumber);

// The words of the command line after the program's name, in UTF-8: on
// Windows from the command line as the system holds it, in UTF-16 (`argv`
// has them in the ANSI code page, which may not hold them); elsewhere
// `argv`'s as they are.
std::vector<std::string> CommandLineWords(int argc, char* argv[]);

// The value of an environment variable; empty when unset.
std::string EnvironmentValue(const char* name);

#ifdef _WIN32
// The memory the process has committed for its own use (its private
// bytes: its heaps, stacks and the pages it wrote); 0 where the system
// does not tell.
std::size_t PrivateMemoryInUse();
#endif

// Makes everything written to `fd` reach the disk.
bool SyncFile(int fd);

// Puts the file position of `fd` back at its start; fails with a C library
// error number.
Status Rewind(int fd);

// While it lives, the calling thread alone takes UTF-8 for its character
// set (LC_CTYPE), as libraries that convert names by the thread's locale
// then follow; where the system has no UTF-8 locale, nothing changes.
class ThreadUtf8Characters {
 public:
  ThreadUtf8Characters();
  ~ThreadUtf8Characters();
  ThreadUtf8Characters(const ThreadUtf8Characters&) = delete;
  ThreadUtf8Characters& operator=(const ThreadUtf8Characters&) = delete;

 private:
  void* utf8_ = nullptr;      // the locale taken; none where there is no such locale
  void* previous_ = nullptr;  // the thread's locale before
};

// What the system tells of a file that shows it changed: which file it
// is, its size, its modification time and its change time (on Windows, its
// last write time for both).
struct FileStamp {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0;
  std::int64_t changedNanoseconds = 0;
  bool operator==(const FileStamp& other) const {
    return identity.SameFileAs(other.identity) && size == other.size && modifiedSeconds == other.modifiedSeconds &&
           modifiedNanoseconds == other.modifiedNanoseconds && changedSeconds == other.changedSeconds &&
           changedNanoseconds == other.changedNanoseconds;
  }
};
// Fails with a C library error number.
Result<FileStamp> StampOf(int fd);

}  // namespace qbbs::platform

// Everything that differs between operating systems: the display, clearing
// it, opening configuration files, creating the report, the directory
// separator and the error numbers a failed run ends with.
#pragma once

#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Exit status of a run whose standard output was closed when it started
// (the DOS "invalid handle" number).
inline constexpr int ClosedOutputError = 6;
// Exit status of a write, flush or close that fails.
inline constexpr int WriteFailedError = 101;
// Exit status of an open that fails for lack of file descriptors (the DOS
// "too many open files" number).
inline constexpr int TooManyOpenFilesError = 4;
// Exit status of a run whose report is one of its inputs or its standard
// output (the DOS "access denied" number).
inline constexpr int ReportIsInputError = 5;
// Exit status of a run that runs out of memory (the "heap overflow"
// run-time error of the DOS compilers).
inline constexpr int OutOfMemoryError = 203;

// The run-time error number for an open that failed with the system error
// `error` for lack of resources (descriptors or memory); 0 for any other.
inline int ResourceErrorNumber(int error) {
  switch (error) {
    case EMFILE:
    case ENFILE:
      return TooManyOpenFilesError;
    case ENOMEM:
      return OutOfMemoryError;
    default:
      return 0;
  }
}

struct StartState {
  bool outputWasClosed = false;
};

#ifdef _WIN32
inline constexpr const char* NullDevice = "NUL";
#else
inline constexpr const char* NullDevice = "/dev/null";
#endif

// Keeps descriptors 0 to 2 occupied (on the null device where they were
// closed) so that no file the program opens can take one of them, turns
// broken pipes and file-size limits into failed writes instead of signals,
// and makes running out of memory end the run with OutOfMemoryError.
StartState PrepareProcess(const char* nullDevice = NullDevice);

// The descriptor that reaches the display: the controlling terminal when it
// is one and this run is in its foreground, otherwise standard error.
// `owned` tells whether to close it.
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
// own interface at once and gets no bytes. No bytes either for a terminal
// that takes no escape codes (TERM unset, empty or "dumb") or one this run
// is not in the foreground of.
std::string_view ClearDisplay(int fd);

// Opens an existing configuration file for reading. It counts as present
// only where it could be opened for reading and writing, the access the
// package's files are opened with; nothing is ever written to it. Returns
// -1 when it is absent or cannot be opened; a failure for lack of
// descriptors or memory ends the run with its run-time error.
int OpenConfigFile(const std::string& path, ConfigSharing sharing);

// Opens the report file for writing, creating it where it does not exist,
// without emptying it. Returns -1 when that fails, with the system's own
// error code in `systemError`.
int OpenReportFile(const std::string& name, int& systemError);
// Takes the report for this run, waiting while another run holds it; the
// system drops the lock when the process ends. False when it fails.
bool LockReportFile(int fd);
// Empties the report, which is a regular file.
bool EmptyReportFile(int fd, int& systemError);

// Which file a descriptor or a path (symbolic links followed) reaches.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool regular = false;
  bool SameFileAs(const FileIdentity& other) const { return device == other.device && file == other.file; }
};
std::optional<FileIdentity> IdentityOf(int fd);
std::optional<FileIdentity> IdentityOf(const std::string& path);

// True when `path` names a directory entry of any kind, a broken link
// included.
bool EntryExists(const std::string& path);

// Appends the name of every entry of `folder` (the current one when empty)
// to `names`. False, with a C library error number (errno), when it
// cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>& names, int& systemError);

// The run-time error number for a stream that could not be created, in the
// DOS numbering that batch files test.
int CreateErrorNumber(int systemError);
// The text of such a system error code.
std::string SystemErrorText(int systemError);

// Reads up to out.size() bytes at offset. Returns how many it read: fewer
// only when the file ends first or a read fails.
std::size_t ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out);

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

// The bytes of a regular file, to be read and changed in memory (a change
// never reaches the file), followed by at least 16 zero bytes. Where the
// system maps files, the bytes are read as they are touched, and pages
// that are done with can be let go of (read from the file again if touched
// again), so that a long file never sits in memory whole.
class FileView {
 public:
  // Nothing when `path` is no regular file or cannot be read, and when it
  // holds more than `limit` bytes, which sets `tooLarge` (nothing of it is
  // read then).
  static std::optional<FileView> Open(const std::string& path, std::size_t limit, bool& tooLarge);
  FileView(FileView&& other) noexcept;
  FileView& operator=(FileView&&) = delete;
  ~FileView();

  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  // Lets go of the pages that lie wholly within [from, to) of Data().
  void Release(const char* from, const char* to);

 private:
  FileView(char* data, std::size_t size, std::size_t mapped) : data_(data), size_(size), mapped_(mapped) {}
  char* data_;
  std::size_t size_;
  std::size_t mapped_;  // 0: held in memory
  std::size_t releasedUpTo_ = 0;  // the pages before it are let go of
};

}  // namespace qbbs::platform

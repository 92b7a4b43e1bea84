// Runs a real program binary the way a user does, in a folder of its own,
// and captures everything it shows: standard output, standard error, what
// reached the display (a pseudo-terminal that is its controlling terminal)
// and its exit status.
//
// On Windows there is no pseudo-terminal: a run "with a terminal" gets a
// hidden console of its own, whose text cannot be read back, so
// RunResult::displayCaptured is false there; Output::Terminal cannot be had
// at all (TerminalAvailable() is false; such tests skip). Everything else is
// captured byte for byte as on Linux.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/report_lines.h"

namespace qbbs::test {

enum class Output {
  Terminal,  // the pseudo-terminal, so the display shows it too
  File,      // a file of its own, captured as RunResult::output
  Pipe,      // a pipe read while the program runs, captured as RunResult::output (not on Windows)
  DevFull,   // every write fails: /dev/full ("no space left"); on Windows a pipe nobody reads
  Closed,    // the descriptor is closed when the program starts
};

struct RunOptions {
  std::filesystem::path workDir{};        // the program's current directory
  std::optional<std::string> quickbbs{};  // QUICKBBS, unset when empty
  Output output = Output::File;
  bool withTerminal = true;  // a controlling terminal; without one the display is standard error
  bool stderrClosed = false;
  // Standard error on the controlling terminal too, its text then part of
  // RunResult::display (not on Windows).
  bool errorsOnTerminal = false;
  bool stdinClosed = false;
  long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored; -1 for none
  // Run as an ordinary user even when the tests run as root, so that file
  // permissions apply (the user "nobody"); the folders and files the
  // program is to use must then be open to that user.
  bool unprivileged = false;
  // A command the program runs under, for instance a tracer: its first word
  // is an absolute path, the program's path follows its last word.
  std::vector<std::string> wrapper{};
  // Further NAME=VALUE entries, such as LC_ALL=C.UTF-8. TERM is "xterm"
  // unless given here; the bare entry "TERM" leaves it unset.
  std::vector<std::string> environment{};
  std::vector<std::string> arguments{};  // the program's command line after its name
};

struct RunResult {
  int status = -1;              // the exit status; -1 when it did not exit normally
  int signal = 0;               // the signal that ended it, if any
  std::string output;           // standard output (Output::File)
  std::string errors;           // standard error (a pipe, so a file-size limit never cuts it)
  std::string display;          // what the controlling terminal received
  bool displayCaptured = true;  // false where the terminal cannot be read (Windows)
};

// Whether runs can be given a terminal whose text the test reads
// (Output::Terminal, RunResult::display): a pseudo-terminal on Linux.
bool TerminalAvailable();

// NamesIgnoreCase: whether the file system finds a name in any letter case
// by itself, so that two names differing only in case cannot both exist.
#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
inline constexpr bool NamesIgnoreCase = true;
#else
inline constexpr char PathSeparator = '/';
inline constexpr bool NamesIgnoreCase = false;
#endif

// The path of a program built into build/bin.
std::filesystem::path ProgramPath(const std::string& program);

RunResult RunProgram(const std::string& program, const RunOptions& options);

// A whole file's bytes; empty when it does not exist.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Bytes, size, modification and change times of every file below a folder,
// to show that a run left its input files untouched. A file larger than
// LargeFileBytes keeps, instead of its bytes, the offsets and bytes of its
// data extents: its holes read as zeros, so that still fixes every byte.
inline constexpr long long LargeFileBytes = 64LL << 20;
struct FileState {
  std::string bytes;
  long long size = 0;
  long long modifiedNs = 0;
  long long changedNs = 0;
  bool operator==(const FileState&) const = default;
};
using FolderState = std::map<std::string, FileState>;
FolderState TakeFolderState(const std::filesystem::path& folder);

// A fresh temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool RunningAsRoot();

// Opens a file or folder to every user: read and write, and search for a folder.
void OpenToEveryone(const std::filesystem::path& path);
// The absolute path of a tool found on PATH; empty when there is none.
std::string FindTool(const std::string& name);

}  // namespace qbbs::test

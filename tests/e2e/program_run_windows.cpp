// The Windows side of the harness: CreateProcess with the standard handles
// redirected to files. No run gets a console (there is none to read back), so
// a program's display is always its standard error here.
#include <chrono>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <windows.h>

#include "tests/e2e/program_run.h"

namespace qbbs::test {
namespace fs = std::filesystem;

namespace {

// Variables passed on besides QUICKBBS: what Windows itself needs and what
// the test names.
std::string EnvironmentBlock(const RunOptions& options) {
  std::vector<std::string> env;
  for (const char* name : {"PATH", "SystemRoot", "SystemDrive", "TEMP", "TMP"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  if (options.quickbbs) env.push_back("QUICKBBS=" + *options.quickbbs);
  env.insert(env.end(), options.environment.begin(), options.environment.end());
  std::string block;
  for (const std::string& entry : env) block += entry + '\0';
  block += '\0';
  return block;
}

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() {
    if (handle_) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  void reset(HANDLE handle) {
    if (handle_) CloseHandle(handle_);
    handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }

 private:
  HANDLE handle_;
};

SECURITY_ATTRIBUTES Inheritable() { return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

HANDLE OpenForChild(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = Inheritable();
  HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return handle;
}

}  // namespace

RunResult RunProgram(const std::string& program, const RunOptions& options) {
  if (options.output == Output::Terminal) {
    throw std::runtime_error("no readable terminal on Windows: start the test with QBBS_SKIP_WITHOUT_TERMINAL()");
  }
  if (options.fileSizeLimit >= 0) throw std::runtime_error("Windows has no file size limit for a process");
  if (options.output == Output::Pipe) throw std::runtime_error("the harness reads no pipe on Windows");

  TempFolder captures;
  const std::string outPath = (captures.Path() / "stdout").string();
  const std::string errPath = (captures.Path() / "stderr").string();

  Handle input(options.stdinClosed ? nullptr : OpenForChild("NUL", GENERIC_READ, OPEN_EXISTING));
  Handle errors(options.stderrClosed ? nullptr : OpenForChild(errPath, GENERIC_WRITE, CREATE_ALWAYS));
  Handle output;
  Handle unreadPipe;
  switch (options.output) {
    case Output::File:
      output.reset(OpenForChild(outPath, GENERIC_WRITE, CREATE_ALWAYS));
      break;
    case Output::DevFull: {
      // A pipe whose reading end is closed before the program starts.
      SECURITY_ATTRIBUTES inherit = Inheritable();
      HANDLE readEnd = nullptr;
      HANDLE writeEnd = nullptr;
      if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
      CloseHandle(readEnd);
      output.reset(writeEnd);
      break;
    }
    case Output::Closed:
    case Output::Terminal:
    case Output::Pipe:
      break;
  }

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = output.get();
  startup.hStdError = errors.get();

  std::string commandLine = "\"" + ProgramPath(program).string() + "\"";
  // Quoted, which is enough for arguments without quotes or trailing backslashes.
  for (const std::string& argument : options.arguments) commandLine += " \"" + argument + "\"";
  std::string environment = EnvironmentBlock(options);
  std::string workDir = options.workDir.string();
  PROCESS_INFORMATION process{};
  // Wine's server, busy with many tests starting programs at once, now and
  // then refuses a start with ERROR_INTERNAL_ERROR that the same start a
  // moment later does not meet: such a refusal is tried again, a few times.
  constexpr int Tries = 5;
  for (int tried = 1;; ++tried) {
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, environment.data(),
                       workDir.c_str(), &startup, &process)) {
      break;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || tried == Tries) {
      throw std::runtime_error("cannot start " + commandLine + " (error " + std::to_string(error) + ")");
    }
    Sleep(100 * tried);
  }
  Handle thread(process.hThread);
  Handle child(process.hProcess);
  input.reset(nullptr);
  output.reset(nullptr);
  errors.reset(nullptr);

  RunResult result;
  if (WaitForSingleObject(child.get(), 30000) != WAIT_OBJECT_0) {
    TerminateProcess(child.get(), 0xDEAD);
    WaitForSingleObject(child.get(), INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(child.get(), &code);
  // Exception codes (0xC0000005 and the like) are crashes, the Windows
  // counterpart of a signal.
  if (code >= 0xC0000000u || code == 0xDEAD) {
    result.signal = static_cast<int>(code & 0x7FFFFFFF);
  } else {
    result.status = static_cast<int>(code);
  }
  result.output = ReadBytes(outPath);
  result.errors = ReadBytes(errPath);
  // A run meant to have a terminal showed its display text on standard error.
  result.displayCaptured = !options.withTerminal;
  return result;
}

FolderState TakeFolderState(const fs::path& folder) {
  FolderState state;
  if (!fs::exists(folder)) return state;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    FileState file;
    file.bytes = ReadBytes(entry.path());
    file.modifiedNs = static_cast<long long>(fs::last_write_time(entry.path()).time_since_epoch().count());
    state[fs::relative(entry.path(), folder).string()] = file;
  }
  return state;
}

TempFolder::TempFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed() ^ static_cast<std::uint64_t>(GetCurrentProcessId()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("qbbs-test-" + std::to_string(random() % 1000000000));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

bool RunningAsRoot() {
  // Wine run by root lets a read-only file be opened for writing, as root can
  // on Linux; find out by trying.
  TempFolder folder;
  const fs::path probe = folder.Path() / "read-only";
  WriteBytes(probe, "x");
  fs::permissions(probe, fs::perms::owner_read);
  HANDLE handle = CreateFileA(probe.string().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool writable = handle != INVALID_HANDLE_VALUE;
  if (writable) CloseHandle(handle);
  fs::permissions(probe, fs::perms::owner_all);
  return writable;
}

bool TerminalAvailable() { return false; }

}  // namespace qbbs::test

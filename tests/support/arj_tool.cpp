#include "tests/support/arj_tool.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qbbs::test {
namespace fs = std::filesystem;

namespace {

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

// Built a piece at a time: GCC 12 at -O3 takes "'" + text + "'" for an
// overlapping copy.
std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

}  // namespace

std::string WhyNoArj() {
#ifdef _WIN32
  return "the tests run arj through a POSIX shell";
#else
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::error_code error;
    if (!folder.empty() && fs::is_regular_file(fs::path(folder) / "arj", error)) return {};
  }
  return "no arj on the PATH";
#endif
}

ArjFolder::ArjFolder() {
  static std::atomic<int> made{0};
  root_ = fs::temp_directory_path() / ("qbbs-arj-" + std::to_string(ProcessId()) + "-" + std::to_string(made++));
  fs::remove_all(root_);
  fs::create_directories(root_);
}

ArjFolder::~ArjFolder() {
  std::error_code error;
  fs::remove_all(root_, error);
}

void ArjFolder::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  const fs::path path = root_ / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ArjFolder::Read(const std::string& name) const {
  std::ifstream in(root_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int ArjFolder::Run(const std::string& arguments, const std::string& from) const {
  const std::string command = "cd " + Quoted(root_ / from) + " && HOME=" + Quoted(root_) + " arj " + arguments + " >" +
                              Quoted(root_ / "arj.out") + " 2>&1 </dev/null";
  const int status = std::system(command.c_str());
#ifdef _WIN32
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string ArjFolder::Output() const {
  const std::vector<std::uint8_t> bytes = Read("arj.out");
  return {bytes.begin(), bytes.end()};
}

std::vector<ListedMember> ListedMembers(const std::string& verboseListing) {
  std::vector<ListedMember> members;
  std::istringstream lines(verboseListing);
  for (std::string line; std::getline(lines, line);) {
    const bool numbered = line.size() > 5 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                          std::isdigit(static_cast<unsigned char>(line[1])) &&
                          std::isdigit(static_cast<unsigned char>(line[2])) && line.compare(3, 2, ") ") == 0;
    if (!numbered) continue;
    ListedMember member;
    member.name = line.substr(5);
    std::string facts, host, ratio, date, time;
    std::getline(lines, facts);
    std::istringstream(facts) >> member.version >> host >> member.size >> member.packedSize >> ratio >> date >> time;
    member.modified = date + " " + time;
    members.push_back(member);
  }
  return members;
}

std::ostream& operator<<(std::ostream& out, const ListedMember& member) {
  return out << member.name << " (" << member.version << ", " << member.size << ", " << member.packedSize << ", "
             << member.modified << ")";
}

}  // namespace qbbs::test

#include "tests/support/external_tool.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace qbbs::test {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char kPathSeparator = ';';
constexpr std::string_view kProgramSuffix = ".exe";
constexpr const char* kChangeFolder = "cd /d ";
std::string Quoted(const std::string& text) { return '"' + text + '"'; }
#else
constexpr char kPathSeparator = ':';
constexpr std::string_view kProgramSuffix = "";
constexpr const char* kChangeFolder = "cd ";
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
#endif

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

fs::path FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t end = rest.find(kPathSeparator);
    const std::string_view folder = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (folder.empty()) continue;
    std::error_code error;
    const fs::path candidate = fs::path(folder) / (name + std::string(kProgramSuffix));
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

ToolRun RunTool(const fs::path& tool, const std::vector<std::string>& arguments, const fs::path& folder) {
  const fs::path output = folder / ".tool-output";
  const fs::path errors = folder / ".tool-errors";
  const fs::path input = folder / ".tool-input";
  std::string command = kChangeFolder;
  command += Quoted(folder.string());
  command += " && ";
  command += Quoted(tool.string());
  for (const std::string& argument : arguments) {
    command += ' ';
    command += Quoted(argument);
  }
  for (const auto& [redirection, path] : {std::pair{" <", &input}, {" >", &output}, {" 2>", &errors}}) {
    command += redirection;
    command += Quoted(path->string());
  }
  std::ofstream(input, std::ios::binary).close();
  const int status = std::system(command.c_str());
  ToolRun run;
#ifdef _WIN32
  run.status = status;
#else
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  const std::string text = ReadText(output);
  run.output.assign(text.begin(), text.end());
  run.errors = ReadText(errors);
  std::error_code ignored;
  fs::remove(output, ignored);
  fs::remove(errors, ignored);
  fs::remove(input, ignored);
  return run;
}

TemporaryFolder::TemporaryFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("qbbs-tool-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path TemporaryFolder::Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
  const fs::path path = path_ / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("could not write " + path.string());
  return path;
}

}  // namespace qbbs::test

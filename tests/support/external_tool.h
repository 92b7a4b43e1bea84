// Runs an archiver or extractor installed on the machine from a test, in a
// temporary folder of the test's own, so its output can be compared with
// ours byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qbbs::test {

// The program's path when a folder on PATH holds it; empty otherwise.
std::filesystem::path FindOnPath(const std::string& name);

struct ToolRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::vector<std::uint8_t> output;
  std::string errors;
};

// Runs `tool` with `arguments` in `folder`, its standard input empty.
ToolRun RunTool(const std::filesystem::path& tool, const std::vector<std::string>& arguments,
                const std::filesystem::path& folder);

// A fresh folder under the system's temporary one, removed with the object.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Writes `bytes` to the file `name` in the folder and gives its path.
  std::filesystem::path Write(const std::string& name, std::span<const std::uint8_t> bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace qbbs::test

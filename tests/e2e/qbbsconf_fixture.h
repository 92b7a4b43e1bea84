// What the qbbsconf end-to-end tests share: qbbsconf run as a user runs it,
// without a controlling terminal, the demo board put in a folder, a
// document written to a file, and what a folder holds.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "examples/generator/demo_board.h"
#include "tests/e2e/program_test.h"

namespace qbbs::test {

// The names in `folder`, in byte order.
inline std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class QbbsconfFixture : public ProgramTest {
 protected:
  RunResult Qbbsconf(std::vector<std::string> arguments, RunOptions options = {}) {
    options.arguments = std::move(arguments);
    options.withTerminal = false;
    return Run("qbbsconf", options);
  }

  // Whether this build's qbbsconf has find, which looks into archives: a
  // build without libarchive has none.
  bool FindAvailable() { return Qbbsconf({"find", NewFolder("find-probe").string()}).status == 0; }

  void PutDemoBoard(const std::filesystem::path& folder) {
    for (const build::BoardFile& file : build::DemoBoardFiles()) Put(folder / file.name, file.bytes);
  }

  // `text` in a file of the folder "documents".
  std::filesystem::path DocumentFile(const std::string& text, const std::string& name = "board.json") {
    const std::filesystem::path file = DocumentPath(name);
    WriteBytes(file, text);
    return file;
  }

  // Where DocumentFile puts the file `name`.
  std::filesystem::path DocumentPath(const std::string& name = "board.json") const {
    return NewFolder("documents") / name;
  }
};

}  // namespace qbbs::test

/*
 * Gives each test its own work and board folders and wraps program runs in a check that their
 * inputs stayed as they were. Run records the state of the current directory and the board before
 * and after RunProgram and compares them, leaving out files ending in .OUT.
 */
#include "tests/e2e/program_test.h"

namespace qbbs::test {
namespace fs = std::filesystem;

namespace {

// The inputs of a run: everything but the reports it writes.
FolderState InputState(const fs::path& folder) {
  FolderState state = TakeFolderState(folder);
  std::erase_if(state, [](const auto& entry) { return fs::path(entry.first).extension() == ".OUT"; });
  return state;
}

}  // namespace

// Members are initialized in declaration order, so `root_` exists before the two paths derived
// from it.
ProgramTest::ProgramTest() : work_(root_.Path() / "work"), board_(root_.Path() / "board") {
  fs::create_directories(work_);
  fs::create_directories(board_);
}

fs::path ProgramTest::NewFolder(const std::string& name) const {
  fs::path folder = root_.Path() / name;
  fs::create_directories(folder);
  return folder;
}

void ProgramTest::Put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

void ProgramTest::OpenFoldersToEveryone() {
  // Reaching a file needs search permission on its parent folders too, hence the root. Files added
  // after this call keep their own modes.
  OpenToEveryone(root_.Path());
  for (const fs::path& folder : {work_, board_}) {
    OpenToEveryone(folder);
    for (const auto& entry : fs::directory_iterator(folder)) OpenToEveryone(entry.path());
  }
}

RunResult ProgramTest::Run(const std::string& program, RunOptions options) {
  if (options.workDir.empty()) options.workDir = work_;
  FolderState workBefore = InputState(options.workDir);
  FolderState boardBefore = InputState(board_);
  RunResult result = RunProgram(program, options);
  EXPECT_EQ(InputState(options.workDir), workBefore) << "the run changed a file in the current directory";
  EXPECT_EQ(InputState(board_), boardBefore) << "the run changed a file in the QUICKBBS directory";
  EXPECT_EQ(result.signal, 0) << "the program was ended by a signal";
  return result;
}

}  // namespace qbbs::test

// A test fixture with two folders: `Work()`, the program's current
// directory, and `Board()`, a board folder to point QUICKBBS at. Every run
// checks that it left the configuration files in both untouched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_run.h"

// For a test that is about the display itself: skipped where no terminal
// can be read (Windows).
#define QBBS_SKIP_WITHOUT_TERMINAL() \
  if (!::qbbs::test::TerminalAvailable()) GTEST_SKIP() << "no readable terminal on this platform"

// Checks what reached the display, where it can be read; on Windows the
// run's other outputs are still checked by the test.
#define EXPECT_DISPLAY(run, expected) \
  if (!(run).displayCaptured) {       \
  } else                              \
    EXPECT_EQ((run).display, expected)

namespace qbbs::test {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();

  const std::filesystem::path& Work() const { return work_; }
  const std::filesystem::path& Board() const { return board_; }

  static void Put(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
  // For runs with RunOptions::unprivileged: the folders (and the files
  // already in them) become open to every user.
  void OpenFoldersToEveryone();
  std::string Report(const std::string& name) const { return ReadBytes(work_ / name); }
  // A further folder next to Work() and Board(), for runs of their own.
  std::filesystem::path NewFolder(const std::string& name) const;

  // Runs `program` in Work() (unless the options name another folder) and
  // fails the test when any input file in its current directory or in
  // Board() changed. Safe to call from several threads at once for runs in
  // folders of their own.
  RunResult Run(const std::string& program, RunOptions options = {});

 private:
  TempFolder root_;
  std::filesystem::path work_;
  std::filesystem::path board_;
};

}  // namespace qbbs::test

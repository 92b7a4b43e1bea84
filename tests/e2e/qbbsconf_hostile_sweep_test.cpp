// Root imports into a folder of another user's, again and again, while that
// user swaps the board's files for links and, while an import holds the
// folder, the folder itself for a link to another board, as fast as it
// can: nothing outside the folder changes, and no file becomes
// set-user-ID.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

#include "board/board_files.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/e2e/qbbsconf_held_run.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

// How long root imports.
constexpr auto SweepTime = std::chrono::seconds(30);
constexpr uid_t Nobody = 65534;

// What root and the other user share, in memory both see.
struct Shared {
  std::atomic<bool> stop{false};
  // Set while the other user looks whether an import holds the folder and,
  // if one does, swaps the folder and puts it back.
  std::atomic<bool> swappingFolder{false};
  std::atomic<long> fileSwaps{0};
  std::atomic<long> folderSwaps{0};
};

// The paths the other user works on, made before it starts: its process
// allocates nothing.
struct Paths {
  std::string folder, away, link, file;
  std::vector<std::string> names;    // the board files in the folder
  std::vector<std::string> targets;  // where the links lead
  std::string otherBoard;
  std::string bytes;  // of a regular file put back
};

// Whether the other user swaps board files now: it does for 50 ms, then
// leaves them for 50 ms, in which imports may go through and be caught
// holding the folder.
bool SwappingFilesNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec * 1000 + now.tv_nsec / 1000000) / 50 % 2 == 0;
}

// Makes each board file in turn a link to one of the targets, then a
// regular file again.
void SwapAFile(const Paths& paths, Shared& shared, unsigned long i) {
  const std::string& name = paths.names[i % paths.names.size()];
  const std::string& target = paths.targets[(i / paths.names.size()) % paths.targets.size()];
  unlink(paths.link.c_str());
  if (symlink(target.c_str(), paths.link.c_str()) == 0 && rename(paths.link.c_str(), name.c_str()) == 0) {
    ++shared.fileSwaps;
  }
  const int fd = open(paths.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const bool written = write(fd, paths.bytes.data(), paths.bytes.size()) == static_cast<ssize_t>(paths.bytes.size());
  close(fd);
  if (written) rename(paths.file.c_str(), name.c_str());
}

// Where an import holds the folder (it opened it before it locked it),
// renames the folder away, puts a link to the other board in its place,
// and puts the folder back. The folder is swapped only while an import
// holds it: one swapped before an import opens it is the folder that
// import is given, a link it follows by design.
void SwapTheFolderUnderAnImport(const Paths& paths, Shared& shared) {
  shared.swappingFolder = true;
  const int folder = open(paths.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0 && flock(folder, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK &&
      rename(paths.folder.c_str(), paths.away.c_str()) == 0) {
    if (symlink(paths.otherBoard.c_str(), paths.folder.c_str()) == 0) {
      ++shared.folderSwaps;
      sched_yield();
      unlink(paths.folder.c_str());
    }
    rename(paths.away.c_str(), paths.folder.c_str());
  }
  if (folder >= 0) close(folder);
  shared.swappingFolder = false;
}

// The other user's process, as fast as it can until it is stopped.
[[noreturn]] void SwapAsFastAsItCan(const Paths& paths, Shared& shared) {
  if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(2);
  umask(022);
  for (unsigned long i = 0; !shared.stop; ++i) {
    if (SwappingFilesNow()) SwapAFile(paths, shared, i);
    SwapTheFolderUnderAnImport(paths, shared);
  }
  _exit(0);
}

// What a refusal's first line says after the path it names: the text
// after its last ": ", or its whole when it names no cause; for a link,
// without where it leads.
std::string ReasonOf(const std::string& errors) {
  const std::string first = errors.substr(0, errors.find('\n'));
  const std::size_t colon = first.rfind(": ");
  const std::string reason = colon == std::string::npos ? first : first.substr(colon + 2);
  return reason.substr(0, reason.find(" to /"));
}

class HostileSweepTest : public BoardPairFixture {};

TEST_F(HostileSweepTest, ImportsWhileAnotherUserSwapsLinksInChangeNothingOutsideTheFolder) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root can run the other user, and only root's imports are at stake";
  fs::permissions(Work().parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
  // Root's: another board, a set-user-ID program and a file only root
  // reads, in a folder the other user may not write.
  const fs::path outside = NewFolder("outside");
  const fs::path otherBoard = OldBoard("outside/other board");
  const fs::path program = outside / "program";
  WriteBytes(program, "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod(program.c_str(), 04755), 0);
  WriteBytes(outside / "secret", "root's alone");
  ASSERT_EQ(chmod((outside / "secret").c_str(), 0600), 0);
  // The other user's: a folder, and the board folder in it.
  const fs::path hostile = NewFolder("hostile");
  const fs::path folder = OldBoard("hostile/board");
  for (const fs::path& path : {hostile, folder}) ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
  for (const auto& entry : fs::directory_iterator(folder)) ASSERT_EQ(chown(entry.path().c_str(), Nobody, Nobody), 0);

  Paths paths{folder.string(),
              folder.string() + ".away",
              (folder / ".swap-link").string(),
              (folder / ".swap-file").string(),
              {},
              {program.string(), (outside / "secret").string()},
              otherBoard.string(),
              "a board file of the other user's"};
  for (const std::string_view name : BoardFileNames) {
    paths.names.push_back((folder / name).string());
    paths.targets.push_back((otherBoard / name).string());
  }
  const Entries outsideBefore = EntriesOf(outside), otherBefore = EntriesOf(otherBoard);

  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  Shared& shared = *new (memory) Shared;
  const pid_t swapper = fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) SwapAsFastAsItCan(paths, shared);

  int done = 0, refused = 0, other = 0;
  std::map<std::string, int> reasons;           // of the refusals, by their message's end
  std::map<std::string, std::string> examples;  // the first message of each
  const auto end = std::chrono::steady_clock::now() + SweepTime;
  for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
    // Never started while the other user has the folder swapped.
    while (shared.swappingFolder) sched_yield();
    const RunResult r = RunProgram(
        "qbbsconf", {.workDir = Work(),
                     .withTerminal = false,
                     .arguments = {"import", (i % 2 ? newFile_ : oldFile_).string(), folder.string(), "--force"}});
    if (r.status == 0) {
      ++done;
    } else if (r.status == 1) {
      ++refused;
      const std::string reason = ReasonOf(r.errors);
      if (reasons[reason]++ == 0) examples[reason] = r.errors;
    } else {
      ++other;
      ADD_FAILURE() << "an import ended with status " << r.status << ", signal " << r.signal << ": " << r.errors;
    }
  }
  shared.stop = true;
  int status = 0;
  ASSERT_EQ(waitpid(swapper, &status, 0), swapper);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's process failed";
  const long fileSwaps = shared.fileSwaps, folderSwaps = shared.folderSwaps;
  munmap(memory, sizeof(Shared));

  EXPECT_EQ(EntriesOf(otherBoard), otherBefore) << "the other board changed";
  EXPECT_EQ(EntriesOf(outside), outsideBefore) << "root's files outside the folder changed";
  EXPECT_EQ(SetUserIdFiles(Work().parent_path()), std::vector<std::string>{program.string()});
  EXPECT_GT(done, 0) << "no import went through";
  EXPECT_GT(fileSwaps, 0);
  EXPECT_GT(folderSwaps, 0) << "no import was caught holding the folder";
  RecordProperty("importsDone", done);
  RecordProperty("importsRefused", refused);
  RecordProperty("fileSwaps", static_cast<int>(fileSwaps));
  RecordProperty("folderSwaps", static_cast<int>(folderSwaps));
  for (const auto& [reason, count] : reasons) {
    std::printf("refused %d times: ...%s, first as\n%s", count, reason.c_str(), examples[reason].c_str());
  }
  std::printf(
      "hostile sweep, %lld s: %d imports done, %d refused, %d otherwise; %ld board files and %ld folders swapped\n",
      static_cast<long long>(SweepTime.count()), done, refused, other, fileSwaps, folderSwaps);
}

#else

TEST(HostileSweepTest, NeedsPosix) { GTEST_SKIP() << "another user, links and locks of folders are POSIX's"; }

#endif

}  // namespace
}  // namespace qbbs::test

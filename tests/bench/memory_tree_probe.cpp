// A process tree of known memory, for the runner's tests: forks CHILDREN
// children; then each of them and the parent writes MIB MiB of its own and
// holds it for HOLD_MS before ending, the parent once its children have.
//
// usage: memory_tree_probe CHILDREN MIB HOLD_MS
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void HoldMemory(std::size_t mebibytes, int holdMs) {
  std::vector<char> held(mebibytes << 20);
  std::memset(held.data(), 'x', held.size());
  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  if (held[held.size() / 2] != 'x') std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const int children = std::atoi(argv[1]), holdMs = std::atoi(argv[3]);
  const std::size_t mebibytes = std::strtoul(argv[2], nullptr, 10);
  for (int c = 0; c < children; ++c) {
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
      HoldMemory(mebibytes, holdMs);
      _exit(0);
    }
  }
  HoldMemory(mebibytes, holdMs);
  for (int status = 0; wait(&status) > 0;) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(1);
  }
  // Ended at once, so that no process of the run's own end (a sanitizer's
  // leak check) joins the tree.
  _exit(0);
}

// Times `qbbsconf find` over generated collections beside the floor
// (collection_floor), which lists and reads the same members with libarchive
// and does nothing else; prints the median wall time of each, their ratio
// (the median of paired runs) and the peak resident memory. Two
// collections, one twice the size of the other, show whether memory grows
// with the collection.
//
// Each collection holds BOARDS boards: half in folders, half in archives of
// five boards each, mostly ZIP and LHA, with some 7z and gzip-compressed
// tar among them, some ZIPs holding two of their boards in a ZIP inside it;
// every folder holds a README beside the board files.
//
// usage: collection_bench QBBSCONF FLOOR SCRATCH [RUNS] [BOARDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "examples/generator/demo_board.h"
#include "tests/support/archive_builder.h"

namespace {

namespace fs = std::filesystem;
using qbbs::test::ArchiveFormat;
using qbbs::test::Member;

struct Sample {
  double ms;
  long rssKiB;
};

// A process's peak memory counts what it held before exec, so the runs are
// started by a small runner forked before any collection is built: it
// reads a command (arguments separated by NUL, ended by an empty one),
// runs it and answers with its wall time and peak memory.
struct Runner {
  int commands = -1, answers = -1;
};

Sample RunHere(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(126);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {-1, 0};
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0};
  return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

Runner StartRunner() {
  int toRunner[2], fromRunner[2];
  if (pipe(toRunner) != 0 || pipe(fromRunner) != 0) throw std::runtime_error("no pipe");
  if (fork() == 0) {
    close(toRunner[1]);
    close(fromRunner[0]);
    FILE* in = fdopen(toRunner[0], "r");
    for (;;) {
      std::vector<std::string> command;
      std::string word;
      for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c != 0) {
          word += static_cast<char>(c);
        } else if (word.empty()) {
          break;
        } else {
          command.push_back(word);
          word.clear();
        }
      }
      if (command.empty()) _exit(0);
      const Sample sample = RunHere(command);
      if (write(fromRunner[1], &sample, sizeof sample) != sizeof sample) _exit(1);
    }
  }
  close(toRunner[0]);
  close(fromRunner[1]);
  return {toRunner[1], fromRunner[0]};
}

Sample RunOnce(const Runner& runner, const std::vector<std::string>& command) {
  std::string message;
  for (const std::string& arg : command) message += arg + '\0';
  message += '\0';
  Sample sample{};
  if (write(runner.commands, message.data(), message.size()) != static_cast<ssize_t>(message.size()) ||
      read(runner.answers, &sample, sizeof sample) != sizeof sample || sample.ms < 0) {
    throw std::runtime_error(command[0] + " failed");
  }
  return sample;
}

template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<Member> BoardMembers(const std::string& folder) {
  std::vector<Member> members;
  for (const qbbs::build::BoardFile& file : qbbs::build::DemoBoardFiles())
    members.push_back({folder + file.name, file.bytes});
  members.push_back({folder + "README.TXT", {'a', ' ', 'b', 'o', 'a', 'r', 'd', '\n'}});
  return members;
}

void Generate(const fs::path& root, int boards) {
  fs::remove_all(root);
  const std::vector<Member> one = BoardMembers("");
  for (int b = 0; b < boards / 2; ++b) {
    const fs::path folder = root / "folders" / ("group" + std::to_string(b / 50)) / ("board" + std::to_string(b));
    fs::create_directories(folder);
    for (const Member& member : one) qbbs::build::WriteFile(folder / member.path, member.bytes);
  }
  const ArchiveFormat formats[] = {ArchiveFormat::Zip, ArchiveFormat::Lha,      ArchiveFormat::Zip,
                                   ArchiveFormat::Lha, ArchiveFormat::SevenZip, ArchiveFormat::TarGzip};
  const int archives = (boards - boards / 2 + 4) / 5;
  int left = boards - boards / 2;
  for (int a = 0; a < archives; ++a) {
    const ArchiveFormat format = formats[a % std::size(formats)];
    const bool nested = format == ArchiveFormat::Zip && a % 4 == 0;
    std::vector<Member> members, inner;
    for (int b = 0; b < 5 && left > 0; ++b, --left) {
      std::vector<Member>& into = nested && b >= 3 ? inner : members;
      for (const Member& member : BoardMembers("BBS" + std::to_string(b) + "/")) into.push_back(member);
    }
    if (!inner.empty()) members.push_back({"OLD/INNER.ZIP", qbbs::test::ArchiveOf(ArchiveFormat::Zip, inner)});
    const fs::path folder = root / "archives" / ("group" + std::to_string(a / 20));
    fs::create_directories(folder);
    const char* suffix = format == ArchiveFormat::Zip        ? ".zip"
                         : format == ArchiveFormat::Lha      ? ".lzh"
                         : format == ArchiveFormat::SevenZip ? ".7z"
                                                             : ".tgz";
    qbbs::build::WriteFile(folder / ("boards" + std::to_string(a) + suffix), qbbs::test::ArchiveOf(format, members));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: collection_bench QBBSCONF FLOOR SCRATCH [RUNS] [BOARDS]\n");
    return 2;
  }
  const std::string qbbsconf = fs::absolute(argv[1]).string(), floor = fs::absolute(argv[2]).string();
  const fs::path scratch = fs::absolute(argv[3]);
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
  const int boards = argc > 5 ? std::max(10, std::atoi(argv[5])) : 1000;
  constexpr double TimeTarget = 1.5;
  try {
    const Runner runner = StartRunner();
    std::printf("%-7s %5s %10s %9s %6s %10s %9s  %s\n", "boards", "runs", "median ms", "floor ms", "ratio", "peak KiB",
                "floor KiB", "target (1.5x floor)");
    for (const int count : {boards, 2 * boards}) {
      const fs::path root = scratch / ("collection-" + std::to_string(count));
      Generate(root, count);
      const std::vector<std::string> find = {qbbsconf, "find", root.string()}, read = {floor, root.string()};
      RunOnce(runner, find);
      RunOnce(runner, read);
      std::vector<double> findMs, floorMs, ratios;
      long findKiB = 0, floorKiB = 0;
      for (int i = 0; i < runs; ++i) {
        Sample f{}, r{};
        if (i % 2 == 0) {
          f = RunOnce(runner, find);
          r = RunOnce(runner, read);
        } else {
          r = RunOnce(runner, read);
          f = RunOnce(runner, find);
        }
        findMs.push_back(f.ms);
        floorMs.push_back(r.ms);
        ratios.push_back(f.ms / r.ms);
        findKiB = std::max(findKiB, f.rssKiB);
        floorKiB = std::max(floorKiB, r.rssKiB);
      }
      const double ratio = Median(ratios);
      std::printf("%-7d %5d %10.1f %9.1f %6.2f %10ld %9ld  %s\n", count, runs, Median(findMs), Median(floorMs), ratio,
                  findKiB, floorKiB, ratio <= TimeTarget ? "met" : "missed");
      fs::remove_all(root);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "collection_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}

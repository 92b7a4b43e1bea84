// Runs each program of the table on the demo board many times and prints
// its median wall time and peak resident memory beside those of the floor
// (bench_floor): a program that reads the same input bytes and writes the
// same output bytes in one system call each. The runs are paired, the two
// of a pair in alternating order, and the ratio is the median of the pairs'.
//
// usage: program_bench BIN_DIR DEMO_BOARD SCRATCH [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "board/board_files.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/program_table.h"

namespace {

namespace fs = std::filesystem;
using qbbs::test::ReadBytes;

struct Sample {
  double ms;
  long rssKiB;
};

// One run in `workDir`, without a controlling terminal, standard output
// into `outPath` and standard error into `errPath`.
Sample RunOnce(const std::vector<std::string>& command, const fs::path& workDir, const std::string& quickbbs,
               const fs::path& outPath, const fs::path& errPath) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::string quickbbsEntry = "QUICKBBS=" + quickbbs;
  char path[] = "PATH=/usr/bin:/bin";
  char* envp[] = {quickbbsEntry.data(), path, nullptr};

  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (chdir(workDir.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("cannot run " + command[0]);
  auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(command[0] + " failed");
  return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

template <class T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Measured {
  double programMs, floorMs, ratio;
  long programKiB, floorKiB;
};

// `runs` pairs of runs of the program and the floor, the two of a pair in
// alternating order.
Measured Paired(const std::vector<std::string>& program, const std::vector<std::string>& floor, int runs,
                const fs::path& work, const std::string& quickbbs, const fs::path& console, const fs::path& display) {
  std::vector<double> programMs, floorMs, ratios;
  long programKiB = 0, floorKiB = 0;
  for (int i = 0; i < runs; ++i) {
    Sample p{}, f{};
    if (i % 2 == 0) {
      p = RunOnce(program, work, quickbbs, console, display);
      f = RunOnce(floor, work, quickbbs, console, display);
    } else {
      f = RunOnce(floor, work, quickbbs, console, display);
      p = RunOnce(program, work, quickbbs, console, display);
    }
    programMs.push_back(p.ms);
    floorMs.push_back(f.ms);
    ratios.push_back(p.ms / f.ms);
    programKiB = std::max(programKiB, p.rssKiB);
    floorKiB = std::max(floorKiB, f.rssKiB);
  }
  return {Median(programMs), Median(floorMs), Median(ratios), programKiB, floorKiB};
}

void PrintRow(const std::string& name, int runs, const Measured& m, double timeTarget, long memoryTargetKiB) {
  const bool fast = m.ratio <= timeTarget, small = m.programKiB < memoryTargetKiB;
  std::printf("%-24s %5d %10.3f %9.3f %6.2f %10ld %9ld  %s\n", name.c_str(), runs, m.programMs, m.floorMs, m.ratio,
              m.programKiB, m.floorKiB,
              fast && small ? "met" : (fast ? "missed: memory" : (small ? "missed: time" : "missed: both")));
}

// The largest board a document describes: each file 1 MiB, the demo
// board's file repeated, so that every record is in use and each file has
// a megabyte's worth of bytes past its last record.
void WriteLargestBoard(const fs::path& demo, const fs::path& largest) {
  fs::create_directories(largest);
  for (const auto& entry : fs::directory_iterator(demo)) {
    const std::string bytes = ReadBytes(entry.path());
    std::string file;
    while (file.size() < (1u << 20)) file += bytes;
    file.resize(1u << 20);
    qbbs::test::WriteBytes(largest / entry.path().filename(), file);
  }
}

// qbbsconf's export and import of `board`, each beside the floor reading
// and writing the same bytes, within `timeTarget` times the floor's time
// and four times the document's size and 4 MiB more of memory.
void BenchQbbsconf(const std::string& qbbsconf, const std::string& name, const fs::path& board, const fs::path& scratch,
                   int runs, double timeTarget) {
  const fs::path work = scratch / ("qbbsconf-" + name), target = work / "imported";
  fs::create_directories(target);
  const fs::path document = work / "document.json", output = work / "output", errors = work / "errors";
  const std::vector<std::string> files(qbbs::BoardFileNames.begin(), qbbs::BoardFileNames.end());

  const std::vector<std::string> exportRun = {qbbsconf, "export", board.string()};
  RunOnce(exportRun, work, "", document, errors);
  const long MemoryTargetKiB = 4 * static_cast<long>(fs::file_size(document) / 1024) + 4096;
  std::vector<std::string> exportFloor = {QBBS_BENCH_COPY_FLOOR};
  for (const std::string& file : files) exportFloor.insert(exportFloor.end(), {"read", (board / file).string()});
  exportFloor.insert(exportFloor.end(), {"write", "-", document.string()});
  RunOnce(exportFloor, work, "", output, errors);
  if (ReadBytes(output) != ReadBytes(document))
    throw std::runtime_error("the export floor does not write the document");
  PrintRow("qbbsconf export " + name, runs, Paired(exportRun, exportFloor, runs, work, "", output, errors), timeTarget,
           MemoryTargetKiB);

  const std::vector<std::string> importRun = {qbbsconf, "import", document.string(), target.string(), "--force"};
  RunOnce(importRun, work, "", output, errors);
  std::vector<std::string> importFloor = {QBBS_BENCH_COPY_FLOOR, "read", document.string()};
  for (const std::string& file : files) {
    if (ReadBytes(target / file) != ReadBytes(board / file)) throw std::runtime_error("the import changed " + file);
    importFloor.insert(importFloor.end(), {"write-synced", (work / file).string(), (board / file).string()});
  }
  PrintRow("qbbsconf import " + name, runs, Paired(importRun, importFloor, runs, work, "", output, errors), timeTarget,
           MemoryTargetKiB);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: program_bench BIN_DIR DEMO_BOARD SCRATCH [RUNS]\n");
    return 2;
  }
  // A forked child starts with this program's resident memory, which
  // counts in its peak: large blocks are given back as soon as they are
  // freed, so that the bench stays small between runs.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024);
  const fs::path binDir = fs::absolute(argv[1]), demoBoard = argv[2], scratch = fs::absolute(argv[3]);
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 300;
  constexpr double TimeTarget = 1.1;
  constexpr long MemoryTargetKiB = 4096;
  try {
    fs::remove_all(scratch);
    const fs::path board = scratch / "board", work = scratch / "work";
    fs::create_directories(work);
    fs::copy(demoBoard, board);  // the bundled files stay untouched
    const std::string quickbbs = board.string() + "/";
    std::printf("%-9s %5s %10s %9s %6s %10s %9s  %s\n", "program", "runs", "median ms", "floor ms", "ratio", "peak KiB",
                "floor KiB", "targets (1.1x floor, 4 MiB)");
    for (const auto& c : qbbs::test::ProgramCases()) {
      const std::string program = (binDir / c.program).string();
      const fs::path console = scratch / "console", display = scratch / "display";
      RunOnce({program}, work, quickbbs, console, display);
      // The floor writes what the program wrote, passed as arguments (the
      // demo board's outputs hold no zero byte and fit an argument).
      const std::string report = ReadBytes(work / c.reportName), shown = ReadBytes(console), seen = ReadBytes(display);
      for (const std::string* bytes : {&report, &shown, &seen}) {
        if (bytes->find('\0') != std::string::npos) throw std::runtime_error(c.program + " wrote a zero byte");
      }
      const std::vector<std::string> floor = {QBBS_BENCH_FLOOR,
                                              (board / c.recordFile).string(),
                                              std::to_string(c.recordSize * static_cast<std::size_t>(c.recordsRead)),
                                              (work / c.reportName).string(),
                                              report,
                                              shown,
                                              seen};
      RunOnce(floor, work, quickbbs, console, display);
      if (ReadBytes(work / c.reportName) != report || ReadBytes(console) != shown || ReadBytes(display) != seen) {
        throw std::runtime_error("the floor does not write what " + c.program + " writes");
      }

      std::vector<double> programMs, floorMs, ratios;
      long programKiB = 0, floorKiB = 0;
      for (int i = 0; i < runs; ++i) {
        Sample p{}, f{};
        if (i % 2 == 0) {
          p = RunOnce({program}, work, quickbbs, console, display);
          f = RunOnce(floor, work, quickbbs, console, display);
        } else {
          f = RunOnce(floor, work, quickbbs, console, display);
          p = RunOnce({program}, work, quickbbs, console, display);
        }
        programMs.push_back(p.ms);
        floorMs.push_back(f.ms);
        ratios.push_back(p.ms / f.ms);
        programKiB = std::max(programKiB, p.rssKiB);
        floorKiB = std::max(floorKiB, f.rssKiB);
      }
      const double ratio = Median(ratios);
      const bool fast = ratio <= TimeTarget, small = programKiB < MemoryTargetKiB;
      std::printf("%-9s %5d %10.3f %9.3f %6.2f %10ld %9ld  %s\n", c.program.c_str(), runs, Median(programMs),
                  Median(floorMs), ratio, programKiB, floorKiB,
                  fast && small ? "met" : (fast ? "missed: memory" : (small ? "missed: time" : "missed: both")));
    }
    // A build without the libraries qbbsconf needs has none.
    const std::string qbbsconf = (binDir / "qbbsconf").string();
    if (!fs::exists(qbbsconf)) {
      std::printf("\nqbbsconf: not built\n");
      return 0;
    }
    std::printf("\n%-24s %5s %10s %9s %6s %10s %9s  %s\n", "qbbsconf", "runs", "median ms", "floor ms", "ratio",
                "peak KiB", "floor KiB", "targets (3x, largest 5x; 4x document + 4 MiB)");
    const fs::path largest = scratch / "largest-board";
    WriteLargestBoard(board, largest);
    BenchQbbsconf(qbbsconf, "demo", board, scratch, runs, 3.0);
    BenchQbbsconf(qbbsconf, "largest", largest, scratch, std::max(1, runs / 10), 5.0);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "program_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}

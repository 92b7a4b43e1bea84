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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "examples/generator/demo_board.h"
#include "tests/bench/bench_runner.h"
#include "tests/support/archive_builder.h"

namespace {

namespace fs = std::filesystem;
using qbbs::bench::Median;
using qbbs::bench::RunOnce;
using qbbs::bench::Sample;
using qbbs::test::ArchiveFormat;
using qbbs::test::Member;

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
    const qbbs::bench::Runner runner = qbbs::bench::StartRunner();
    std::printf("%-7s %5s %10s %9s %6s %10s %9s  %s\n", "boards", "runs", "median ms", "floor ms", "ratio", "peak KiB",
                "floor KiB", "target (1.5x floor)");
    for (const int count : {boards, 2 * boards}) {
      const fs::path root = scratch / ("collection-" + std::to_string(count));
      Generate(root, count);
      // One process, as the floor is: what find does on several is timed
      // last (cores_bench).
      const std::vector<std::string> find = {qbbsconf, "find", "-j", "1", root.string()}, read = {floor, root.string()};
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

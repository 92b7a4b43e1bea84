// The archives of the boards' era in `make bench`. First each of qbbsconf's
// own decoders beside the real tool's extraction of the same archive: the
// decoders called directly (era_decode, passes repeated until they take a
// measurable time) against `unzip -p` (shrink, implode, Deflate64), `arj e`
// (ARJ's methods) and `nomarch -p` (ARC), on the largest board (four files
// of 1 MiB) and on 1 MiB of varied file areas, once the tool is seen to
// give exactly the files packed. The speeds are of the unpacked bytes (MB of
// 10^6 bytes a second); the ratio is our time over the tool's (the median of
// paired runs), so below 1 is faster than the tool, and the target is 2.
//
// Then `qbbsconf find` over a collection of such archives, five boards in
// each (one in an ARC archive, which has no folders), beside the floor
// (collection_floor) that lists and reads their members with libarchive,
// which reads none of the era's kinds but LHA, and beside era_decode's
// decoding of every ZIP, ARJ and ARC member there (without LHA's). The
// ratio is find's time over the two floors' together.
// The kinds whose archiver is not installed are left out, and so are those
// qbbsconf does not read (its export of one fails), each named.
//
// usage: era_bench ERA_DECODE QBBSCONF FLOOR SCRATCH [RUNS] [BOARDS]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/bench/bench_runner.h"
#include "tests/bench/era_archives.h"
#include "tests/support/external_tool.h"

namespace {

namespace fs = std::filesystem;
using qbbs::bench::EraFile;
using qbbs::bench::EraKind;
using qbbs::bench::EraKindInfo;
using qbbs::bench::Median;
using qbbs::bench::Runner;
using qbbs::bench::RunOnce;
using qbbs::bench::Sample;

constexpr double DecodeTarget = 2.0, FindTarget = 1.5;

bool IsZip(EraKind kind) { return kind <= EraKind::Deflate64; }
bool IsArj(EraKind kind) { return kind >= EraKind::ArjMethod1 && kind <= EraKind::ArjMethod4; }

// The real tool's extraction of `archive`, or none when it is not installed.
std::vector<std::string> ToolExtraction(EraKind kind, const fs::path& archive, const fs::path& into) {
  const char* tool = IsZip(kind) ? "unzip" : IsArj(kind) ? "arj" : "nomarch";
  const fs::path path = qbbs::test::FindOnPath(tool);
  if (path.empty()) return {};
  if (IsZip(kind)) return {path.string(), "-p", archive.string()};
  if (IsArj(kind)) return {path.string(), "e", "-y", archive.string(), into.string() + "/"};
  return {path.string(), "-p", archive.string()};
}

struct Decoded {
  Sample sample;
  double bytes, msPerPass;
  std::string methods;  // the members' method numbers, as era_decode found them
};

Decoded RunDecoder(const Runner& runner, const std::string& decoder, const fs::path& archive, int passes,
                   const fs::path& report) {
  const Sample sample = RunOnce(runner, {decoder, archive.string(), std::to_string(passes), report.string()});
  std::ifstream in(report);
  double bytes = 0, ms = 0;
  std::string methods;
  if (!(in >> bytes >> ms >> methods)) throw std::runtime_error("era_decode wrote no report");
  return {sample, bytes, ms / passes, methods};
}

// Whether the tool's extraction gives the files: for arj in the folder, for
// the others on standard output one after the other, in the order packed or
// by name (7-Zip and arc sort them).
bool ToolGives(const std::vector<std::string>& tool, EraKind kind, std::vector<EraFile> files, const fs::path& work) {
  const qbbs::test::ToolRun run =
      qbbs::test::RunTool(tool[0], std::vector<std::string>(tool.begin() + 1, tool.end()), work);
  if (run.status != 0) return false;
  const auto joined = [](const std::vector<EraFile>& in) {
    qbbs::bench::Bytes bytes;
    for (const EraFile& file : in) bytes.insert(bytes.end(), file.bytes.begin(), file.bytes.end());
    return bytes;
  };
  if (IsArj(kind)) {
    for (const EraFile& file : files) {
      std::ifstream in(work / file.path, std::ios::binary);
      const qbbs::bench::Bytes given{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (given != file.bytes) return false;
    }
    return true;
  }
  if (run.output == joined(files)) return true;
  std::sort(files.begin(), files.end(), [](const EraFile& a, const EraFile& b) { return a.path < b.path; });
  return run.output == joined(files);
}

void DecoderRow(const Runner& runner, const std::string& decoder, const EraKindInfo& info, const std::string& set,
                const std::vector<EraFile>& files, const fs::path& archive, int runs) {
  const fs::path work = archive.string() + ".out", report = archive.string() + ".report";
  fs::create_directories(work);
  const std::vector<std::string> tool = ToolExtraction(info.kind, archive, work);
  const Decoded first = RunDecoder(runner, decoder, archive, 1, report);
  const int passes = std::clamp(static_cast<int>(std::ceil(150.0 / std::max(first.msPerPass, 0.01))), 1, 1000);
  std::vector<double> oursMs, toolMs, ratios;
  long oursKiB = 0, toolKiB = 0;
  if (!tool.empty() && !ToolGives(tool, info.kind, files, work))
    throw std::runtime_error(tool[0] + " does not give the files packed");
  for (int i = 0; i < runs; ++i) {
    Decoded ours{};
    Sample theirs{};
    if (i % 2 == 0) ours = RunDecoder(runner, decoder, archive, passes, report);
    if (!tool.empty()) theirs = RunOnce(runner, tool);
    if (i % 2 != 0) ours = RunDecoder(runner, decoder, archive, passes, report);
    oursMs.push_back(ours.msPerPass);
    oursKiB = std::max(oursKiB, ours.sample.rssKiB);
    if (tool.empty()) continue;
    toolMs.push_back(theirs.ms);
    ratios.push_back(ours.msPerPass / theirs.ms);
    toolKiB = std::max(toolKiB, theirs.rssKiB);
  }
  const double megabytes = first.bytes / 1e6;
  const double ours = megabytes / (Median(oursMs) / 1000);
  std::printf("%-17s %-13s %-7s %5.2f %6d %9.1f", info.name, set.c_str(), first.methods.c_str(), megabytes, passes,
              ours);
  if (tool.empty()) {
    std::printf(" %9s %6s %9ld %9s  skipped: no extractor on the PATH\n", "-", "-", oursKiB, "-");
  } else {
    const double ratio = Median(ratios);
    std::printf(" %9.1f %6.2f %9ld %9ld  %s\n", megabytes / (Median(toolMs) / 1000), ratio, oursKiB, toolKiB,
                ratio <= DecodeTarget ? "met" : "missed");
  }
  fs::remove_all(work);
}

void DecoderTable(const Runner& runner, const std::string& decoder, const fs::path& scratch, int runs) {
  const fs::path folder = scratch / "decode";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<std::pair<std::string, std::vector<EraFile>>> sets = {
      {"largest board", qbbs::bench::LargestBoardFiles()}, {"varied areas", qbbs::bench::VariedAreaFiles()}};
  std::printf("%-17s %-13s %-7s %5s %6s %9s %9s %6s %9s %9s  %s\n", "decoder", "members", "methods", "MB", "passes",
              "ours MB/s", "tool MB/s", "ratio", "ours KiB", "tool KiB", "target (our time within 2x the tool's)");
  for (const EraKindInfo& info : qbbs::bench::EraKinds()) {
    if (info.kind == EraKind::Lha) {
      std::printf("%-17s skipped: read by liblhasa, no decoder of qbbsconf's own\n", info.name);
      continue;
    }
    for (std::size_t s = 0; s < sets.size(); ++s) {
      const fs::path archive =
          folder / ("set" + std::to_string(s) + "-" + std::to_string(static_cast<int>(info.kind)) + info.suffix);
      const std::string why = qbbs::bench::WriteEraArchive(info.kind, sets[s].second, archive);
      if (!why.empty()) {
        std::printf("%-17s skipped: %s\n", info.name, why.c_str());
        break;
      }
      try {
        DecoderRow(runner, decoder, info, sets[s].first, sets[s].second, archive, runs);
      } catch (const std::exception& error) {
        std::printf("%-17s %-13s failed: %s\n", info.name, sets[s].first.c_str(), error.what());
      }
    }
  }
  fs::remove_all(folder);
}

// One archive of each kind that qbbsconf reads, with the boards in it.
struct Template {
  const char* name;
  fs::path archive;
  const char* suffix;
  int boards;
};

std::vector<Template> Templates(const Runner& runner, const std::string& qbbsconf, const fs::path& folder) {
  std::vector<Template> templates;
  for (const EraKindInfo& info : qbbs::bench::EraKinds()) {
    const bool flat = info.kind == EraKind::ArcCrunched || info.kind == EraKind::ArcSquashed;
    std::vector<EraFile> files;
    for (int b = 0; b < (flat ? 1 : 5); ++b) {
      for (EraFile& file : qbbs::bench::DemoBoardIn(flat ? "" : "BBS" + std::to_string(b) + "/"))
        files.push_back(std::move(file));
    }
    const fs::path archive = folder / ("template" + std::to_string(static_cast<int>(info.kind)) + info.suffix);
    const std::string why = qbbs::bench::WriteEraArchive(info.kind, files, archive);
    if (!why.empty()) {
      std::printf("find: %s left out: %s\n", info.name, why.c_str());
      continue;
    }
    try {
      RunOnce(runner, {qbbsconf, "export", archive.string() + (flat ? "" : ":BBS0")});
    } catch (const std::exception&) {
      std::printf("find: %s left out: qbbsconf does not read it\n", info.name);
      continue;
    }
    templates.push_back({info.name, archive, info.suffix, flat ? 1 : 5});
  }
  return templates;
}

// `boards` boards in copies of the templates, in turn, twenty to a folder.
void Generate(const std::vector<Template>& templates, const fs::path& root, int boards) {
  fs::remove_all(root);
  for (int a = 0, placed = 0; placed < boards; ++a) {
    const Template& t = templates[a % templates.size()];
    const fs::path folder = root / ("group" + std::to_string(a / 20));
    fs::create_directories(folder);
    fs::copy_file(t.archive, folder / ("boards" + std::to_string(a) + t.suffix));
    placed += t.boards;
  }
}

void FindTable(const Runner& runner, const std::string& qbbsconf, const std::string& floor, const std::string& decoder,
               const fs::path& scratch, int runs, int boards) {
  const fs::path folder = scratch / "find";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<Template> templates = Templates(runner, qbbsconf, folder);
  if (templates.empty()) {
    std::printf("find: qbbsconf reads none of the era archives here: not timed\n");
    return;
  }
  std::string kinds;
  for (const Template& t : templates) kinds += (kinds.empty() ? "" : ", ") + std::string(t.name);
  std::printf("find over archives of: %s\n", kinds.c_str());
  std::printf("%-7s %5s %10s %9s %12s %6s %10s %9s  %s\n", "boards", "runs", "median ms", "floor ms", "decoders ms",
              "ratio", "peak KiB", "floor KiB", "target (1.5x both floors)");
  for (const int count : {boards, 2 * boards}) {
    const fs::path root = folder / ("collection-" + std::to_string(count));
    Generate(templates, root, count);
    // One process, as the floors are.
    const std::vector<std::string> find = {qbbsconf, "find", "-j", "1", root.string()}, read = {floor, root.string()},
                                   decode = {decoder, root.string()};
    try {
      RunOnce(runner, find);
      RunOnce(runner, read);
      RunOnce(runner, decode);
    } catch (const std::exception& error) {
      std::printf("%-7d failed: %s\n", count, error.what());
      continue;
    }
    std::vector<double> findMs, floorMs, ratios, decodeMs;
    long findKiB = 0, floorKiB = 0;
    for (int i = 0; i < runs; ++i) {
      Sample f{}, r{};
      if (i % 2 == 0) f = RunOnce(runner, find);
      r = RunOnce(runner, read);
      if (i % 2 != 0) f = RunOnce(runner, find);
      const Sample d = RunOnce(runner, decode);
      findMs.push_back(f.ms);
      floorMs.push_back(r.ms);
      decodeMs.push_back(d.ms);
      ratios.push_back(f.ms / (r.ms + d.ms));
      findKiB = std::max(findKiB, f.rssKiB);
      floorKiB = std::max(floorKiB, r.rssKiB);
    }
    const double ratio = Median(ratios);
    std::printf("%-7d %5d %10.1f %9.1f %12.1f %6.2f %10ld %9ld  %s\n", count, runs, Median(findMs), Median(floorMs),
                Median(decodeMs), ratio, findKiB, floorKiB, ratio <= FindTarget ? "met" : "missed");
  }
  fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: era_bench ERA_DECODE QBBSCONF FLOOR SCRATCH [RUNS] [BOARDS]\n");
    return 2;
  }
  const std::string decoder = fs::absolute(argv[1]).string(), qbbsconf = fs::absolute(argv[2]).string(),
                    floor = fs::absolute(argv[3]).string();
  const fs::path scratch = fs::absolute(argv[4]);
  const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;
  const int boards = argc > 6 ? std::max(10, std::atoi(argv[6])) : 1000;
  try {
    const Runner runner = qbbs::bench::StartRunner();
    DecoderTable(runner, decoder, scratch, runs);
    std::printf("\n");
    if (fs::exists(qbbsconf) && fs::exists(floor)) {
      FindTable(runner, qbbsconf, floor, decoder, scratch, runs, boards);
    } else {
      std::printf("find: not timed, as this build has no qbbsconf that reads archives\n");
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "era_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}

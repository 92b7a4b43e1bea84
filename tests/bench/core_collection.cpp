#include "tests/bench/core_collection.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "examples/generator/demo_board.h"
#include "tests/bench/era_archives.h"
#include "tests/support/external_tool.h"

namespace qbbs::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t ArchivedListBytes = 400 * 1024, FolderListBytes = 100 * 1024;
// The archives of each kind hold 2 boards or 5.
constexpr int FirstSize = 2;

// A file area's list as a board keeps it beside its configuration: a line
// for each file, its name, size and description. `seed` makes each board's
// list its own.
Bytes FileList(std::uint32_t seed, std::size_t size) {
  static constexpr std::string_view Words[] = {
      "the",  "board", "sysop", "file",      "area",    "message",   "upload", "download", "modem", "caller",
      "door", "echo",  "mail",  "utilities", "games",   "archive",   "volume", "new",      "old",   "graphics",
      "text", "music", "node",  "zone",      "listing", "shareware", "update", "fix",      "for",   "version"};
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  Bytes list;
  while (list.size() < size) {
    std::string line(Words[next(std::size(Words))].substr(0, 8));
    for (char& c : line) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    line += ".ZIP";
    line.resize(13, ' ');
    line += std::to_string(1000 + next(900000));
    for (std::uint32_t w = 5 + next(8); w > 0; --w) line += ' ' + std::string(Words[next(std::size(Words))]);
    line += "\r\n";
    list.insert(list.end(), line.begin(), line.end());
  }
  return list;
}

// `boards` boards, each the demo board with a README and its file list, in
// folders BBS0/, BBS1/, ... or, `flat`, one board with no folder.
std::vector<EraFile> BoardsFiles(int boards, bool flat, std::uint32_t seed) {
  std::vector<EraFile> files;
  for (int b = 0; b < boards; ++b) {
    const std::string folder = flat ? "" : "BBS" + std::to_string(b) + "/";
    for (EraFile& file : DemoBoardIn(folder)) files.push_back(std::move(file));
    files.push_back({folder + (flat ? "FILES.BBS" : "FILES/FILES.BBS"), FileList(seed + b, ArchivedListBytes)});
  }
  return files;
}

void WriteFiles(const fs::path& folder, const std::vector<EraFile>& files) {
  for (const EraFile& file : files) {
    fs::create_directories((folder / file.path).parent_path());
    build::WriteFile(folder / file.path, file.bytes);
  }
}

// The kinds packed by today's archivers: the tool, and its arguments before
// the archive's name, which the top folders follow.
struct ToolKind {
  const char* name;
  const char* suffix;
  const char* tool;
  std::vector<std::string> arguments;
};

const std::vector<ToolKind>& ToolKinds() {
  static const std::vector<ToolKind> kinds = {{"tar.gz", ".tgz", "tar", {"-czf"}},
                                              {"tar.bz2", ".tar.bz2", "tar", {"-cjf"}},
                                              {"tar.xz", ".tar.xz", "tar", {"-cJf"}},
                                              {"zip", ".zip", "zip", {"-q", "-r"}},
                                              {"7z", ".7z", "7zz", {"a", "-bd"}}};
  return kinds;
}

const ToolKind& ToolKindNamed(std::string_view name) {
  for (const ToolKind& kind : ToolKinds()) {
    if (kind.name == name) return kind;
  }
  throw std::logic_error("no packing named " + std::string(name));
}

// Packs the tops of `staging` (its folders and files, whole, but not the
// files of the tool's run, whose names start with a dot) into `archive`;
// empty when it is written, else why not.
std::string PackFolder(const ToolKind& kind, const fs::path& staging, const fs::path& archive) {
  const fs::path tool = test::FindOnPath(kind.tool);
  if (tool.empty()) return std::string("no ") + kind.tool + " on the PATH";
  std::vector<std::string> arguments = kind.arguments;
  arguments.push_back(archive.string());
  for (const fs::directory_entry& top : fs::directory_iterator(staging)) {
    if (top.path().filename().string()[0] != '.') arguments.push_back(top.path().filename().string());
  }
  const test::ToolRun run = test::RunTool(tool, arguments, staging);
  if (run.status != 0) return std::string(kind.tool) + " failed: " + run.errors;
  return {};
}

std::string WithTool(const ToolKind& kind, const std::vector<EraFile>& files, const fs::path& archive) {
  const fs::path staging = archive.string() + ".files";
  fs::remove_all(staging);
  WriteFiles(staging, files);
  const std::string why = PackFolder(kind, staging, archive);
  fs::remove_all(staging);
  return why;
}

struct Template {
  std::string kind;
  fs::path archive;
  std::string suffix;
  int boards;
};

// The era's kinds, packed by their archivers (the ZIP method of the era
// that today's tools still write among them).
constexpr EraKind EraKindsPacked[] = {EraKind::Deflate64, EraKind::ArjMethod1, EraKind::ArjMethod4, EraKind::Lha,
                                      EraKind::ArcCrunched};

class TemplateMaker {
 public:
  TemplateMaker(const fs::path& folder, CoreCollection& collection) : folder_(folder), collection_(collection) {}

  void MakeAll(int boards) {
    for (const ToolKind& kind : ToolKinds()) {
      Take(kind.name, kind.suffix, boards,
           [&](const fs::path& archive) { return WithTool(kind, BoardsFiles(boards, false, Seed()), archive); });
    }
    Take("zip in tar.gz", ".tgz", boards, [&](const fs::path& archive) { return NestedZip(boards, archive); });
    for (const EraKind kind : EraKindsPacked) {
      const EraKindInfo& info = InfoOf(kind);
      // ARC has no folders: one board in each, packed once.
      const bool flat = kind == EraKind::ArcCrunched;
      if (flat && boards != FirstSize) continue;
      const int held = flat ? 1 : boards;
      Take(info.name, info.suffix, held,
           [&](const fs::path& archive) { return WriteEraArchive(kind, BoardsFiles(held, flat, Seed()), archive); });
    }
  }

  std::vector<Template> Templates() const { return templates_; }

 private:
  std::uint32_t Seed() { return ++seed_ * 7919u; }

  template <class Pack>
  void Take(const std::string& kind, const char* suffix, int boards, Pack pack) {
    const fs::path archive = folder_ / ("template" + std::to_string(templates_.size()) + suffix);
    const std::string why = pack(archive);
    // Each kind named once, whether packed or left out.
    const auto add = [](std::vector<std::string>& names, const std::string& name) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    if (!why.empty()) {
      add(collection_.leftOut, kind + ": " + why);
      return;
    }
    add(collection_.kinds, kind);
    templates_.push_back({kind, archive, suffix, boards});
  }

  // A tar.gz holding a ZIP of the boards, beside their file lists.
  std::string NestedZip(int boards, const fs::path& archive) {
    const fs::path staging = archive.string() + ".files";
    fs::remove_all(staging);
    fs::create_directories(staging / "FILES");
    const std::string why = WithTool(ToolKindNamed("zip"), BoardsFiles(boards, false, Seed()), staging / "BOARDS.ZIP");
    if (!why.empty()) return why;
    build::WriteFile(staging / "FILES" / "FILES.BBS", FileList(Seed(), ArchivedListBytes));
    const std::string packed = PackFolder(ToolKindNamed("tar.gz"), staging, archive);
    fs::remove_all(staging);
    return packed;
  }

  fs::path folder_;
  CoreCollection& collection_;
  std::vector<Template> templates_;
  std::uint32_t seed_ = 0;
};

std::string Numbered(const char* name, int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", n);
  return name + std::string(digits);
}

void WriteBoardFolder(const fs::path& folder, std::uint32_t seed) {
  std::vector<EraFile> files = DemoBoardIn("");
  files.push_back({"FILES.BBS", FileList(seed, FolderListBytes)});
  WriteFiles(folder, files);
}

}  // namespace

CoreCollection WriteCoreCollection(const fs::path& root, const fs::path& work, int archives) {
  CoreCollection collection;
  fs::remove_all(root);
  fs::remove_all(work);
  fs::create_directories(work);
  TemplateMaker maker(work, collection);
  for (const int boards : {FirstSize, 5}) maker.MakeAll(boards);
  const std::vector<Template> templates = maker.Templates();
  if (templates.empty()) return collection;
  for (int a = 0; a < archives; ++a) {
    const Template& t = templates[a % templates.size()];
    const fs::path folder = root / Numbered("group", a / 20);
    fs::create_directories(folder);
    const fs::path copy = folder / (Numbered("archive", a) + t.suffix);
    fs::copy_file(t.archive, copy);
    ++collection.archives;
    collection.boards += t.boards;
    collection.bytes += fs::file_size(copy);
  }
  for (int f = 0; f < archives / 2; ++f) {
    WriteBoardFolder(root / Numbered("group", f / 10) / Numbered("board", f), 104729u * (f + 1));
    ++collection.folders;
    ++collection.boards;
  }
  fs::remove_all(work);
  return collection;
}

}  // namespace qbbs::bench

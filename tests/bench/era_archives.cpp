#include "tests/bench/era_archives.h"

#include <cstdint>
#include <fcntl.h>
#include <iterator>
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "examples/generator/demo_board.h"
#include "examples/generator/file_area_file.h"
#include "tests/support/external_tool.h"
#include "tests/support/implode_writer.h"
#include "tests/support/shrink_encoder.h"
#include "tests/support/zip_writer.h"

namespace qbbs::bench {
namespace {

namespace fs = std::filesystem;

constexpr EraKindInfo Kinds[] = {
    {EraKind::Shrunk, "zip shrink", ".zip", ""},
    {EraKind::Imploded8k3, "zip implode 8k/3", ".zip", ""},
    {EraKind::Imploded4k2, "zip implode 4k/2", ".zip", ""},
    {EraKind::Deflate64, "zip deflate64", ".zip", "7zz"},
    {EraKind::ArjMethod1, "arj -m1", ".arj", "arj"},
    {EraKind::ArjMethod2, "arj -m2", ".arj", "arj"},
    {EraKind::ArjMethod3, "arj -m3", ".arj", "arj"},
    {EraKind::ArjMethod4, "arj -m4", ".arj", "arj"},
    {EraKind::ArcCrunched, "arc a", ".arc", "arc"},
    {EraKind::ArcSquashed, "arc aq", ".arc", "arc"},
    {EraKind::Lha, "lha -lh5-", ".lzh", "jlha"},
};

// Runs `tool` with `arguments` in `folder` (also its HOME, so that no
// setting of the user's takes part), its output into a log there.
bool RunPacker(const fs::path& tool, const std::vector<std::string>& arguments, const fs::path& folder) {
  std::vector<std::string> words = {tool.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    const int log = open((folder / "packer.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null < 0 || log < 0 || chdir(folder.c_str()) != 0 || setenv("HOME", folder.c_str(), 1) != 0) _exit(126);
    dup2(null, 0);
    dup2(log, 1);
    dup2(log, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Bytes ZipOf(EraKind kind, const std::vector<EraFile>& files) {
  std::vector<test::ZipMember> members;
  for (const EraFile& file : files) {
    test::ZipMember member;
    member.name = file.path;
    member.bytes = file.bytes;
    if (kind == EraKind::Shrunk) {
      member.method = 1;
      member.packed = test::Shrink(file.bytes).packed;
    } else {
      const test::ImplodeOptions options{.bigWindow = kind == EraKind::Imploded8k3,
                                         .literalTree = kind == EraKind::Imploded8k3};
      member.method = 6;
      member.flags = test::ImplodeFlags(options);
      member.packed = test::Implode(file.bytes, options);
    }
    members.push_back(std::move(member));
  }
  return test::WriteZip(members);
}

// What the packer is given: the files, for arj and arc; the top folders (and
// files), which they take whole, for 7-Zip and jlha.
std::vector<std::string> PackerArguments(EraKind kind, const std::string& out) {
  switch (kind) {
    case EraKind::Deflate64:
      return {"a", "-tzip", "-mm=Deflate64", "-bd", out};
    case EraKind::ArjMethod1:
    case EraKind::ArjMethod2:
    case EraKind::ArjMethod3:
    case EraKind::ArjMethod4:
      return {"a", "-y", "-m" + std::to_string(static_cast<int>(kind) - static_cast<int>(EraKind::ArjMethod1) + 1),
              out};
    case EraKind::ArcCrunched:
      return {"a", out};
    case EraKind::ArcSquashed:
      return {"aq", out};
    default:
      return {"aq", out};  // jlha
  }
}

bool TakesFolders(EraKind kind) { return kind == EraKind::Deflate64 || kind == EraKind::Lha; }

std::string WithPacker(const EraKindInfo& info, const std::vector<EraFile>& files, const fs::path& archive) {
  const fs::path tool = test::FindOnPath(info.packer);
  if (tool.empty()) return std::string("no ") + info.packer + " on the PATH";
  const fs::path staging = archive.string() + ".files";
  fs::remove_all(staging);
  const std::string out = std::string("out") + info.suffix;
  std::vector<std::string> arguments = PackerArguments(info.kind, out);
  std::set<std::string> tops;
  for (const EraFile& file : files) {
    fs::create_directories((staging / file.path).parent_path());
    build::WriteFile(staging / file.path, file.bytes);
    if (TakesFolders(info.kind)) {
      tops.insert(file.path.substr(0, file.path.find('/')));
    } else {
      arguments.push_back(file.path);
    }
  }
  arguments.insert(arguments.end(), tops.begin(), tops.end());
  if (!RunPacker(tool, arguments, staging)) return std::string(info.packer) + " failed: see " + staging.string();
  fs::rename(staging / out, archive);
  fs::remove_all(staging);
  return {};
}

}  // namespace

std::span<const EraKindInfo> EraKinds() { return Kinds; }

const EraKindInfo& InfoOf(EraKind kind) {
  for (const EraKindInfo& info : Kinds) {
    if (info.kind == kind) return info;
  }
  throw std::logic_error("an era kind with no entry");
}

std::string WriteEraArchive(EraKind kind, const std::vector<EraFile>& files, const fs::path& archive) {
  const EraKindInfo& info = InfoOf(kind);
  if (*info.packer != '\0') return WithPacker(info, files, archive);
  build::WriteFile(archive, ZipOf(kind, files));
  return {};
}

std::vector<EraFile> LargestBoardFiles() {
  std::vector<EraFile> files;
  for (const build::BoardFile& file : build::DemoBoardFiles()) {
    Bytes bytes;
    while (bytes.size() < (1u << 20)) bytes.insert(bytes.end(), file.bytes.begin(), file.bytes.end());
    bytes.resize(1u << 20);
    files.push_back({file.name, std::move(bytes)});
  }
  return files;
}

std::vector<EraFile> VariedAreaFiles() {
  static const char* const Topics[] = {"Utilities", "Games", "Graphics", "Programming", "Communications",
                                       "Archivers", "Text",  "Music",    "Business",    "Education"};
  static const char* const Systems[] = {"DOS", "OS/2", "Windows 3.1", "DESQview", "Amiga", "Atari ST"};
  std::vector<build::FileAreaFields> areas;
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (std::size_t n = 1; areas.size() * build::FileAreaBytes < (1u << 20); ++n) {
    const std::string topic = Topics[next(std::size(Topics))], system = Systems[next(std::size(Systems))];
    const std::string folder = "C:\\FILES\\" + topic.substr(0, 4) + std::to_string(n) + "\\";
    const build::SecurityFields download{.level = static_cast<std::uint16_t>(5 * next(52)),
                                         .flagsA = static_cast<std::uint8_t>(next(256))};
    areas.push_back({.areaName = topic + " for " + system + ", volume " + std::to_string(n),
                     .filePath = folder,
                     .listPath = folder + "FILES.BBS",
                     .allowUploads = static_cast<std::uint8_t>(next(2)),
                     .download = download,
                     .search = {.level = static_cast<std::uint16_t>(next(100))},
                     .fileTemplate = download});
  }
  return {{"FILECFG.DAT", build::FileAreaFileBytes(areas)}};
}

std::vector<EraFile> DemoBoardIn(const std::string& folder) {
  std::vector<EraFile> files;
  for (const build::BoardFile& file : build::DemoBoardFiles()) files.push_back({folder + file.name, file.bytes});
  files.push_back({folder + "README.TXT", {'a', ' ', 'b', 'o', 'a', 'r', 'd', '\n'}});
  return files;
}

}  // namespace qbbs::bench

// `qbbsconf find` passes nothing over in silence: every entry it cannot
// look at, of each kind, is one line on standard error, the walk goes on
// and the status is 1; `export` of such a file gives the same line. The
// archives are made by the real tools where Debian has them, the others
// byte by byte as their formats lay them out.
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/external_tool.h"
#include "tests/support/output_lines.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes FileBytes(const fs::path& path) { return BytesOf(ReadBytes(path)); }

void PutFile(const fs::path& path, const Bytes& bytes) { WriteBytes(path, std::string(bytes.begin(), bytes.end())); }

// Bytes that no archiver packs small, so that a volume of 64 KiB holds
// only a part of the archive.
Bytes Noise(std::size_t size) {
  Bytes bytes(size);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// A line that is expected: exactly `start`, or, with `end`, any line that
// starts and ends so (for a path too long to be written out here).
struct Expected {
  std::string start;
  std::string end{};
  bool Matches(const std::string& line) const {
    if (end.empty()) return line == start;
    return line.size() >= start.size() + end.size() && line.starts_with(start) && line.ends_with(end);
  }
};

// What a case made in the walked folder: the lines find gives for it, and
// the files whose export gives the same line.
struct Made {
  std::vector<Expected> lines;
  std::vector<fs::path> exported{};
};

struct Place {
  fs::path source;  // holds BBS/, the demo board and 200000 bytes of noise, for the tools to pack
  fs::path walked;  // what find walks; a board folder, z-board, is there already
};

struct PassedOverCase {
  const char* name;
  std::vector<const char*> tools;  // each needed on the PATH
  std::function<Made(const Place&)> make;
  bool unprivileged = false;  // run as an ordinary user, as root reads every folder
};

// Runs `tool` in the source folder; its output file `made` is moved to the
// walked folder under `name`.
fs::path Pack(const Place& place, const std::string& tool, const std::vector<std::string>& arguments,
              const std::string& made, const std::string& name) {
  const ToolRun run = RunTool(FindOnPath(tool), arguments, place.source);
  EXPECT_EQ(run.status, 0) << tool << ": " << run.errors;
  fs::rename(place.source / made, place.walked / name);
  return place.walked / name;
}

Made UnreadFormat(const Place& place, const std::string& file, const Bytes& bytes, const std::string& reason) {
  const fs::path path = place.walked / file;
  PutFile(path, bytes);
  return {{{"qbbsconf: " + path.string() + ": cannot be read: " + reason}}, {path}};
}

std::string NotReadFormat(const std::string& name) {
  return "an archive of the " + name + " format, which qbbsconf does not read";
}

// A WIM image's header: its signature, the header's size (208) and the
// format's version, then fields left zero.
Bytes WimHeader() {
  using namespace std::string_literals;
  Bytes bytes = BytesOf("MSWIM\0\0\0\xd0\0\0\0\0\x0d\1\0"s);
  bytes.resize(208, 0);
  return bytes;
}

// A folder `name` in `parent` and `depth` folders "d" each in the last,
// made and left through descriptors, as their paths are longer than the
// system takes.
void MakeChain(const fs::path& parent, const std::string& name, int depth, const std::vector<build::BoardFile>& files) {
  int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string next = name;
  for (int i = 0; i <= depth; ++i) {
    ASSERT_EQ(mkdirat(fd, next.c_str(), 0755), 0) << i;
    const int child = openat(fd, next.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    ASSERT_GE(child, 0) << i;
    fd = child;
    next = "d";
  }
  for (const build::BoardFile& board : files) {
    const int file = openat(fd, board.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, board.bytes.data(), board.bytes.size()), static_cast<ssize_t>(board.bytes.size()));
    close(file);
  }
  close(fd);
}

// Removes what MakeChain made, from the bottom up, through descriptors.
void RemoveChain(const fs::path& parent, const std::string& name, int depth) {
  int fd = open((parent / name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  for (int i = 0; i < depth; ++i) {
    const int child = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    if (child < 0) return;
    fd = child;
  }
  for (const build::BoardFile& file : build::DemoBoardFiles()) unlinkat(fd, file.name.c_str(), 0);
  for (int i = 0; i < depth; ++i) {
    const int up = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    if (up < 0) return;
    fd = up;
    unlinkat(fd, "d", AT_REMOVEDIR);
  }
  close(fd);
  fs::remove(parent / name);
}

constexpr int ChainDepth = 3000;

// A split zip of the board and 300000 bytes of noise, in parts of 100 KiB,
// packed by tar (`mode`) into `name`, or stored by zip (`mode` "-0"): the
// first and the last part named, as each is at the top level.
std::function<Made(const Place&)> SplitZipPacked(const std::string& name, const std::string& mode) {
  return [name, mode](const Place& place) {
    PutFile(place.source / "BBS" / "MORE.BIN", Noise(100000));
    const ToolRun run = RunTool(FindOnPath("zip"), {"-q", "-r", "-s", "100k", "board.zip", "BBS"}, place.source);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_GT(fs::file_size(place.source / "board.zip"), 65536u) << "the last part is longer than its head";
    const bool zip = mode == "-0";
    const fs::path tar =
        Pack(place, zip ? "zip" : "tar", {zip ? "-q0" : mode, name, "board.z01", "board.z02", "board.zip"}, name, name);
    return Made{{{"qbbsconf: " + tar.string() + ":board.z01: part 1 of a multi-volume archive: not read"},
                 {"qbbsconf: " + tar.string() + ":board.zip: part 3, the last, of a multi-volume archive: not read"}}};
  };
}

const std::vector<PassedOverCase>& PassedOverCases() {
  static const std::vector<PassedOverCase> cases = {
      {"ANameTooLong",
       {},
       [](const Place& place) {
         MakeChain(place.walked, "deep", ChainDepth, build::DemoBoardFiles());
         // Somewhere down the chain a path is longer than PATH_MAX.
         return Made{{{"qbbsconf: " + (place.walked / "deep" / "d" / "d").string() + "/", " (File name too long)"}}};
       }},
      {"AFolderItMayNotRead",
       {},
       [](const Place& place) {
         const fs::path locked = place.walked / "locked";
         fs::create_directory(locked);
         for (const build::BoardFile& file : build::DemoBoardFiles()) PutFile(locked / file.name, file.bytes);
         fs::permissions(locked, fs::perms::none);
         return Made{{{"qbbsconf: " + locked.string() + ": cannot be listed (Permission denied)"}}};
       },
       true},
      {"AWimImage",
       {},
       [](const Place& place) { return UnreadFormat(place, "board.wim", WimHeader(), NotReadFormat("WIM")); }},
      {"AXarArchive",
       {},
       [](const Place& place) {
         using namespace std::string_literals;
         return UnreadFormat(place, "board.xar", BytesOf("xar!\0\x1c\0\1\0\0\0\0\0\0\1\x2c\0\0\0\0\0\0\3\x10\0\0\0\1"s),
                             NotReadFormat("xar"));
       }},
      {"AShellArchive",
       {},
       [](const Place& place) {
         return UnreadFormat(place, "board.shar",
                             BytesOf("#!/bin/sh\n# This is a shell archive (produced by GNU sharutils 4.15.2).\n"
                                     "# To extract the files from this archive, save it to some FILE, remove\n"
                                     "# everything before the '#!/bin/sh' line above, then type 'sh FILE'.\n"),
                             NotReadFormat("shar"));
       }},
      {"AnArArchive",
       {"ar"},
       [](const Place& place) {
         const fs::path made =
             Pack(place, "ar", {"rc", "board.a", "BBS/QUICKCFG.DAT", "BBS/MSGCFG.DAT"}, "board.a", "board.a");
         return Made{{{"qbbsconf: " + made.string() + ": cannot be read: " + NotReadFormat("ar")}}, {made}};
       }},
      {"ATarCompressedWithLzop",
       {"tar", "lzop"},
       [](const Place& place) {
         const fs::path made =
             Pack(place, "tar", {"--lzop", "-cf", "board.tar.lzo", "BBS"}, "board.tar.lzo", "board.tar.lzo");
         return Made{
             {{"qbbsconf: " + made.string() + ": cannot be read: compressed with lzop, which qbbsconf does not read"}},
             {made}};
       }},
      {"AnUnreadArchiveInsideAZip",
       {"zip"},
       [](const Place& place) {
         PutFile(place.source / "board.wim", WimHeader());
         const fs::path made = Pack(place, "zip", {"-q", "boards.zip", "board.wim"}, "boards.zip", "boards.zip");
         return Made{{{"qbbsconf: " + made.string() + ":board.wim: " + NotReadFormat("WIM")}}};
       }},
      {"AZipCutInsideItsCentralDirectory",
       {"zip"},
       [](const Place& place) {
         const fs::path made = Pack(place, "zip", {"-q", "-r", "board.zip", "BBS"}, "board.zip", "cut.zip");
         Bytes bytes = FileBytes(made);
         const std::string directory = "PK\x01\x02";
         const auto last = std::find_end(bytes.begin(), bytes.end(), directory.begin(), directory.end());
         EXPECT_NE(last, bytes.end());
         bytes.erase(last + 20, bytes.end());
         PutFile(made, bytes);
         return Made{{{"qbbsconf: " + made.string() +
                       ": cannot be read: cut short: the end of its central directory is missing"}},
                     {made}};
       }},
      {"AnIsoImageCutShort",
       {"bsdtar"},
       [](const Place& place) {
         const fs::path made =
             Pack(place, "bsdtar", {"--format", "iso9660", "-cf", "board.iso", "BBS"}, "board.iso", "cut.iso");
         Bytes bytes = FileBytes(made);
         const std::size_t whole = bytes.size(), kept = whole / 2 / 2048 * 2048;
         bytes.resize(kept);
         PutFile(made, bytes);
         return Made{{{"qbbsconf: " + made.string() + ": cannot be read: cut short: " + std::to_string(kept) +
                       " bytes of the " + std::to_string(whole) + " its volume descriptor declares"}},
                     {made}};
       }},
      {"TheVolumesOfA7z",
       {"7zz"},
       [](const Place& place) {
         const ToolRun run = RunTool(FindOnPath("7zz"), {"a", "-bd", "-v64k", "board.7z", "BBS"}, place.source);
         EXPECT_EQ(run.status, 0) << run.errors;
         Made made;
         for (const auto& entry : fs::directory_iterator(place.source)) {
           if (!entry.path().filename().string().starts_with("board.7z.")) continue;
           fs::rename(entry.path(), place.walked / entry.path().filename());
         }
         // The first volume has the signature; those after it are bytes of
         // no format.
         const fs::path first = place.walked / "board.7z.001";
         EXPECT_TRUE(fs::exists(place.walked / "board.7z.002"));
         made.lines.push_back(
             {"qbbsconf: " + first.string() +
              ": cannot be read: part 1 of a multi-volume archive: not read (or an archive cut short)"});
         made.exported.push_back(first);
         return made;
       }},
      // The first volume holds the board files whole, the later ones the
      // rest of the noise: each is named by its main header, which flags a
      // volume that another follows and keeps the name arj gave it, and
      // the later ones by the member continued from the volume before.
      {"TheVolumesOfAMultiVolumeArj",
       {"arj"},
       [](const Place& place) {
         const ToolRun run =
             RunTool(FindOnPath("arj"), {"a", "-y", "-v64K", "board.arj", "BBS/*.DAT", "BBS/NOTES.BIN"}, place.source);
         EXPECT_EQ(run.status, 0) << run.errors;
         std::size_t later = 0;
         for (const auto& entry : fs::directory_iterator(place.source)) {
           if (!entry.path().filename().string().starts_with("board.a")) continue;
           fs::rename(entry.path(), place.walked / entry.path().filename());
           later += entry.path().extension() != ".arj";
         }
         EXPECT_GE(later, 2u);
         Made made;
         for (std::size_t volume = 1; volume <= later; ++volume) {
           const fs::path path =
               place.walked / ("board.a" + std::string(volume < 10 ? "0" : "") + std::to_string(volume));
           made.lines.push_back({"qbbsconf: " + path.string() + ": cannot be read: part " + std::to_string(volume + 1) +
                                 (volume == later ? ", the last," : "") + " of a multi-volume archive: not read"});
           made.exported.push_back(path);
         }
         const fs::path first = place.walked / "board.arj";
         made.lines.push_back(
             {"qbbsconf: " + first.string() + ": cannot be read: part 1 of a multi-volume archive: not read"});
         made.exported.push_back(first);
         return made;
       }},
      {"ThePartsOfASplitZip",
       {"zip"},
       [](const Place& place) {
         const ToolRun run = RunTool(FindOnPath("zip"), {"-q", "-r", "-s", "64k", "board.zip", "BBS"}, place.source);
         EXPECT_EQ(run.status, 0) << run.errors;
         std::size_t parts = 0;
         for (const auto& entry : fs::directory_iterator(place.source)) {
           if (!entry.path().filename().string().starts_with("board.z")) continue;
           fs::rename(entry.path(), place.walked / entry.path().filename());
           ++parts;
         }
         EXPECT_GE(parts, 3u);
         // The first part has the spanning signature, the last the end of
         // the central directory; the parts between are bytes of no format.
         const fs::path first = place.walked / "board.z01", last = place.walked / "board.zip";
         return Made{{{"qbbsconf: " + first.string() + ": cannot be read: part 1 of a multi-volume archive: not read"},
                      {"qbbsconf: " + last.string() + ": cannot be read: part " + std::to_string(parts) +
                       ", the last, of a multi-volume archive: not read"}},
                     {first, last}};
       }},
      // Inside a tar each part is what it is at the top level: the last,
      // longer than the first bytes looked at, is known by its end.
      {"ThePartsOfASplitZipInATar", {"zip", "tar"}, SplitZipPacked("parts.tar", "-cf")},
      {"ThePartsOfASplitZipInACompressedTar", {"zip", "tar", "gzip"}, SplitZipPacked("parts.tgz", "-czf")},
      {"ThePartsOfASplitZipStoredInAZip", {"zip"}, SplitZipPacked("parts.zip", "-0")},
  };
  return cases;
}

void PrintTo(const PassedOverCase& c, std::ostream* out) { *out << c.name; }

class FindPassedOverTest : public QbbsconfFixture, public ::testing::WithParamInterface<PassedOverCase> {};

TEST_P(FindPassedOverTest, EachEntryFindCannotLookAtIsOneLineAndTheStatusIsOne) {
  const PassedOverCase& c = GetParam();
  for (const char* tool : c.tools) {
    if (FindOnPath(tool).empty()) GTEST_SKIP() << "no " << tool << " on the PATH";
  }
  const Place place{NewFolder("source"), NewFolder("walked")};
  fs::create_directories(place.source / "BBS");
  PutDemoBoard(place.source / "BBS");
  Put(place.source / "BBS" / "NOTES.BIN", Noise(200000));
  fs::create_directories(place.walked / "z-board");
  PutDemoBoard(place.walked / "z-board");
  // The chain of folders is removed through descriptors, which the
  // removal of the test's folders does not use, and the locked folder is
  // opened again to be removed.
  struct Cleanup {
    fs::path walked;
    ~Cleanup() {
      RemoveChain(walked, "deep", ChainDepth);
      std::error_code ignored;
      fs::permissions(walked / "locked", fs::perms::owner_all, ignored);
    }
  } cleanup{place.walked};
  const Made made = c.make(place);
  if (c.unprivileged) {
    OpenFoldersToEveryone();
    for (const fs::path& folder : {place.walked.parent_path(), place.walked, place.walked / "z-board"}) {
      OpenToEveryone(folder);
    }
    for (const auto& entry : fs::directory_iterator(place.walked / "z-board")) OpenToEveryone(entry.path());
  }

  RunResult r = Qbbsconf({"find", place.walked.string()}, {.unprivileged = c.unprivileged});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = Lines(r.output);
  ASSERT_EQ(lines.size(), 1u) << "the walk goes on to z-board\n" << r.output.substr(0, 2000);
  EXPECT_NE(lines[0].find("\"path\": \"" + (place.walked / "z-board").string() + "\""), std::string::npos);
  const std::vector<std::string> errors = Lines(r.errors);
  ASSERT_EQ(errors.size(), made.lines.size()) << r.errors.substr(0, 2000);
  for (std::size_t i = 0; i < errors.size(); ++i) {
    EXPECT_TRUE(made.lines[i].Matches(errors[i])) << errors[i].substr(0, 500) << "\nexpected: " << made.lines[i].start;
  }
  for (std::size_t i = 0; i < made.exported.size(); ++i) {
    r = Qbbsconf({"export", made.exported[i].string()});
    EXPECT_EQ(r.status, 1) << made.exported[i];
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, made.lines[i].start + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FindPassedOverTest, ::testing::ValuesIn(PassedOverCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Files with no archive signature are passed over as before: a text, a
// board file's copy under another name, the middle volumes of a set.
class NoArchiveSignatureTest : public QbbsconfFixture {};

TEST_F(NoArchiveSignatureTest, FilesOfNoArchiveSignatureArePassedOverWithoutAWord) {
  const fs::path walked = NewFolder("walked");
  Put(walked / "notes.txt", BytesOf("#!/bin/sh\necho This is a shell archive, it says\n"));
  Put(walked / "board.bak", build::DemoConfigFile());
  Put(walked / "board.7z.002", Noise(65536));
  Put(walked / "empty", {});
  RunResult r = Qbbsconf({"find", walked.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "");
}

}  // namespace
}  // namespace qbbs::test

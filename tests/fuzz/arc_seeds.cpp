// Writes the seeds of fuzz_arc_methods and fuzz_arc_archive into the two
// folders its arguments name: small archives of each method packed here,
// and, when `arc` is on the PATH, archives it writes (crunching and
// squashing) of the same data; each member's stream also goes to the
// decoders' folder behind its method and size.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "qbbsconf/archive/arc_listing.h"
#include "tests/support/arc_streams.h"

namespace {

using qbbs::test::Bytes;

struct Data {
  const char* name;
  Bytes bytes;
};

void WriteStreams(const std::filesystem::path& folder, const std::string& prefix, const Bytes& archive) {
  const qbbs::ArcListing listing = qbbs::ListArc(archive);
  for (std::size_t n = 0; n < listing.members.size(); ++n) {
    const qbbs::ArcMember& member = listing.members[n];
    Bytes seed = {static_cast<std::uint8_t>(member.method - 1), static_cast<std::uint8_t>(member.size),
                  static_cast<std::uint8_t>(member.size >> 8), static_cast<std::uint8_t>(member.size >> 16)};
    seed.insert(seed.end(), member.packed.begin(), member.packed.end());
    qbbs::test::WriteAll(folder / (prefix + "-" + std::to_string(n)), seed);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) return 2;
  const std::filesystem::path streams = argv[1];
  const std::filesystem::path archives = argv[2];
  Bytes marks = qbbs::test::FewSymbols(4, 300,
                                       "\x90\x90"
                                       "ab");
  marks.insert(marks.end(), 40, 0x90);
  const std::vector<Data> data = {
      {"text.txt", qbbs::test::TextLines(25)},
      {"runs.bin", qbbs::test::ByteRuns(1, 6)},
      {"hex.txt", qbbs::test::FewSymbols(2, 400, "0123456789abcdef")},
      {"random.bin", qbbs::test::RandomBytes(3, 200)},
      {"one.txt", {'x'}},
      {"marks.bin", marks},
  };
  for (const int method : {1, 2, 3, 5, 6, 7}) {
    std::vector<qbbs::test::ArcEntry> entries;
    for (const Data& member : data) entries.push_back(qbbs::test::PackedEntry(method, member.name, member.bytes));
    const Bytes archive = qbbs::test::ArcArchive(entries);
    const std::string name = "method" + std::to_string(method);
    qbbs::test::WriteAll(archives / name, archive);
    WriteStreams(streams, name, archive);
  }
  if (qbbs::test::ToolOnPath("arc").empty()) {
    std::printf("No arc on the PATH: the seeds hold no archives it writes\n");
    return 0;
  }
  const qbbs::test::ScratchFolder folder;
  std::string names;
  for (const Data& member : data) {
    qbbs::test::WriteAll(folder.Path() / member.name, member.bytes);
    names += std::string(" ") + member.name;
  }
  for (const char* command : {"a", "aq"}) {
    const std::string name = std::string("arc-") + command + ".arc";
    if (!qbbs::test::RunIn(folder.Path(), "arc " + std::string(command) + " " + name + names, folder.Path() / "log"))
      return 1;
    const Bytes archive = qbbs::test::ReadAll(folder.Path() / name);
    qbbs::test::WriteAll(archives / name, archive);
    WriteStreams(streams, name, archive);
  }
  return 0;
}

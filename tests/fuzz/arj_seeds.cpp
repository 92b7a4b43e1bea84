// Writes the seeds of fuzz_arj_archive and fuzz_arj_unpack into the folders
// its two arguments name: archives the real arj makes of a few small files
// by each of its methods, and, for the decoders, each member's packed bytes
// behind its method and size. Without arj on the PATH, only a stored member
// in an archive put together here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "qbbsconf/archive/arj_listing.h"
#include "qbbsconf/archive/methods/arj_crc32.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put16(Bytes& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& bytes, std::uint32_t value) {
  Put16(bytes, value & 0xFFFF);
  Put16(bytes, value >> 16);
}

// A header: the mark, the fields' size, the fields, their CRC-32 and no
// extended header.
void PutHeader(Bytes& archive, const Bytes& fields) {
  archive.insert(archive.end(), {0x60, 0xEA});
  Put16(archive, static_cast<std::uint32_t>(fields.size()));
  archive.insert(archive.end(), fields.begin(), fields.end());
  Put32(archive, qbbs::ArjCrc32(fields));
  Put16(archive, 0);
}

Bytes Fields(std::uint8_t fileType, const std::string& name, const Bytes& data) {
  Bytes fields = {30, 11, 1, 2, 0, 0, fileType, 0};
  Put32(fields, 0);  // the time
  Put32(fields, static_cast<std::uint32_t>(data.size()));
  Put32(fields, static_cast<std::uint32_t>(data.size()));
  Put32(fields, qbbs::ArjCrc32(data));
  fields.resize(30, 0);
  fields.insert(fields.end(), name.begin(), name.end());
  fields.insert(fields.end(), {0, 0});  // the name's end and an empty comment
  return fields;
}

Bytes StoredArchive(const Bytes& data) {
  Bytes archive;
  PutHeader(archive, Fields(2, "SEED.ARJ", {}));
  PutHeader(archive, Fields(0, "README", data));
  archive.insert(archive.end(), data.begin(), data.end());
  archive.insert(archive.end(), {0x60, 0xEA, 0, 0});
  return archive;
}

void WriteUnpackSeed(const fs::path& path, const qbbs::ArjMember& member) {
  Bytes seed = {static_cast<std::uint8_t>(member.method), static_cast<std::uint8_t>(member.size),
                static_cast<std::uint8_t>(member.size >> 8), static_cast<std::uint8_t>(member.size >> 16)};
  seed.insert(seed.end(), member.packed.begin(), member.packed.end());
  Write(path, seed);
}

Bytes Text(std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i)
    text += "Line " + std::to_string(i % 97) + " of the sysop's notes, again and again\r\n";
  return {text.begin(), text.end()};
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) return 2;
  const fs::path archives = argv[1], streams = argv[2];
  const Bytes stored = StoredArchive(Text(3));
  Write(archives / "stored.arj", stored);
  WriteUnpackSeed(streams / "stored", qbbs::ListArjArchive(stored).members.at(0));
  if (std::system("command -v arj >/dev/null 2>&1") != 0) {
    std::puts("arj_seeds: no arj on the PATH, only a stored member as seed");
    return 0;
  }

  const fs::path work = fs::temp_directory_path() / ("qbbs-arj-seeds-" + std::to_string(getpid()));
  fs::create_directories(work);
  Write(work / "notes.txt", Text(300));
  Bytes mixed;
  for (std::uint32_t i = 0; i < 3000; ++i)
    mixed.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? i * 2654435761u >> 24 : i / 50));
  Write(work / "mixed.bin", mixed);
  Write(work / "runs.bin", Bytes(2000, 'r'));
  Write(work / "one", {'1'});
  for (int method = 1; method <= 4; ++method) {
    const std::string name = "m" + std::to_string(method) + ".arj";
    const std::string command = "cd '" + work.string() + "' && HOME='" + work.string() + "' arj a -y -m" +
                                std::to_string(method) + " " + name + " notes.txt mixed.bin runs.bin one >/dev/null";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "arj_seeds: %s failed\n", command.c_str());
      return 1;
    }
    const Bytes archive = Read(work / name);
    Write(archives / name, archive);
    const qbbs::ArjListing listing = qbbs::ListArjArchive(archive);
    for (std::size_t i = 0; i < listing.members.size(); ++i) {
      WriteUnpackSeed(streams / ("m" + std::to_string(method) + "-" + std::to_string(i)), listing.members[i]);
    }
  }
  fs::remove_all(work);
  return 0;
}

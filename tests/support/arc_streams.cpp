#include "tests/support/arc_streams.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "qbbsconf/archive/methods/arc_crc16.h"

namespace qbbs::test {
namespace {

constexpr unsigned CrunchTableSize = 4096;
constexpr std::uint16_t NoCode = 0xFFFF;

// The encoder's side of the table ARC's first LZW methods fill: each string
// goes where its hash points, or past the end of the chain of places taken
// from there, at the first free place from 101 on; a string is looked up
// along that chain.
class CrunchTable {
 public:
  explicit CrunchTable(CrunchHash hash) : hash_(hash), slots_(CrunchTableSize) {
    for (unsigned byte = 0; byte < 256; ++byte) Add(NoCode, static_cast<std::uint8_t>(byte));
  }

  bool Full() const { return taken_ == CrunchTableSize; }

  // The code of the string `prefix` + `byte`, or NoCode.
  std::uint16_t Find(std::uint16_t prefix, std::uint8_t byte) const {
    unsigned at = Hash(prefix, byte);
    if (!slots_[at].taken) return NoCode;
    while (true) {
      if (slots_[at].prefix == prefix && slots_[at].byte == byte) return static_cast<std::uint16_t>(at);
      if (slots_[at].chain == 0) return NoCode;
      at = slots_[at].chain;
    }
  }

  void Add(std::uint16_t prefix, std::uint8_t byte) {
    unsigned at = Hash(prefix, byte);
    if (slots_[at].taken) {
      while (slots_[at].chain != 0) at = slots_[at].chain;
      unsigned free = (at + 101) & 0xFFF;
      while (slots_[free].taken) free = (free + 1) & 0xFFF;
      slots_[at].chain = static_cast<std::uint16_t>(free);
      at = free;
    }
    slots_[at] = {prefix, 0, byte, true};
    ++taken_;
  }

 private:
  struct Slot {
    std::uint16_t prefix = NoCode;
    std::uint16_t chain = 0;
    std::uint8_t byte = 0;
    bool taken = false;
  };

  unsigned Hash(std::uint16_t prefix, std::uint8_t byte) const {
    const std::uint64_t key = (prefix + byte) & 0xFFFF;
    if (hash_ == CrunchHash::Multiply) return static_cast<unsigned>(key * 15073 & 0xFFF);
    const std::uint64_t square = (key | 0x800) * (key | 0x800);
    return static_cast<unsigned>(square >> 6 & 0xFFF);
  }

  CrunchHash hash_;
  std::vector<Slot> slots_;
  unsigned taken_ = 0;
};

void PutWord(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

Bytes TextLines(std::size_t lines) {
  std::string text;
  for (std::size_t line = 0; line < lines; ++line)
    text += "Line " + std::to_string(line) + ": the sysop's board holds " + std::to_string(line * 7 % 113) +
            " message areas and " + std::to_string(line % 17) + " file areas.\r\n";
  return {text.begin(), text.end()};
}

Bytes ByteRuns(std::uint32_t seed, std::size_t runs) {
  std::mt19937 random(seed);
  Bytes bytes;
  for (std::size_t run = 0; run < runs; ++run) {
    const std::size_t length = 10 + random() % 190;
    bytes.insert(bytes.end(), length, static_cast<std::uint8_t>(random()));
  }
  return bytes;
}

Bytes FewSymbols(std::uint32_t seed, std::size_t count, std::string_view alphabet) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
  return bytes;
}

Bytes RandomBytes(std::uint32_t seed, std::size_t count) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

Bytes PackRuns(const Bytes& bytes) {
  Bytes packed;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::uint8_t byte = bytes[at];
    std::size_t run = 1;
    while (at + run < bytes.size() && bytes[at + run] == byte && run < 255) ++run;
    if (byte == 0x90) {
      // A run after 0x90 0 would repeat the byte before it: each 0x90 is written.
      for (std::size_t n = 0; n < run; ++n) packed.insert(packed.end(), {0x90, 0});
    } else if (run >= 3) {
      packed.insert(packed.end(), {byte, 0x90, static_cast<std::uint8_t>(run)});
    } else {
      packed.insert(packed.end(), run, byte);
    }
    at += run;
  }
  return packed;
}

Bytes CrunchStatic(const Bytes& bytes, CrunchHash hash) {
  std::vector<std::uint16_t> codes;
  if (!bytes.empty()) {
    CrunchTable table(hash);
    std::uint16_t string = table.Find(NoCode, bytes[0]);
    for (std::size_t at = 1; at < bytes.size(); ++at) {
      const std::uint16_t longer = table.Find(string, bytes[at]);
      if (longer != NoCode) {
        string = longer;
        continue;
      }
      codes.push_back(string);
      if (!table.Full()) table.Add(string, bytes[at]);
      string = table.Find(NoCode, bytes[at]);
    }
    codes.push_back(string);
  }
  Bytes packed;
  for (std::size_t n = 0; n < codes.size(); n += 2) {
    packed.push_back(static_cast<std::uint8_t>(codes[n] >> 4));
    const unsigned second = n + 1 < codes.size() ? codes[n + 1] : 0;
    packed.push_back(static_cast<std::uint8_t>((codes[n] & 0xF) << 4 | second >> 8));
    if (n + 1 < codes.size()) packed.push_back(static_cast<std::uint8_t>(second));
  }
  return packed;
}

Bytes ArcArchive(const std::vector<ArcEntry>& entries, bool endMarker) {
  Bytes archive;
  for (const ArcEntry& entry : entries) {
    archive.push_back(0x1A);
    archive.push_back(static_cast<std::uint8_t>(entry.method));
    std::string name = entry.name.substr(0, 12);
    name.resize(13, '\0');
    archive.insert(archive.end(), name.begin(), name.end());
    const auto packedSize = static_cast<std::uint32_t>(entry.packed.size());
    PutWord(archive, packedSize & 0xFFFF);
    PutWord(archive, packedSize >> 16);
    PutWord(archive, (1993 - 1980) << 9 | 6 << 5 | 15);  // 15 June 1993
    PutWord(archive, 12 << 11);                          // noon
    PutWord(archive, entry.crc);
    if (entry.method != 1) {
      PutWord(archive, entry.size & 0xFFFF);
      PutWord(archive, entry.size >> 16);
    }
    archive.insert(archive.end(), entry.packed.begin(), entry.packed.end());
  }
  if (endMarker) archive.insert(archive.end(), {0x1A, 0});
  return archive;
}

ArcEntry PackedEntry(int method, const std::string& name, const Bytes& data) {
  ArcEntry entry{method, name, data, static_cast<std::uint32_t>(data.size()), ArcCrc16(data)};
  if (method == 3) entry.packed = PackRuns(data);
  if (method == 5) entry.packed = CrunchStatic(data, CrunchHash::MiddleOfSquare);
  if (method == 6) entry.packed = CrunchStatic(PackRuns(data), CrunchHash::MiddleOfSquare);
  if (method == 7) entry.packed = CrunchStatic(PackRuns(data), CrunchHash::Multiply);
  return entry;
}

std::filesystem::path ToolOnPath(const std::string& name) {
#ifdef _WIN32
  constexpr char Separator = ';';
  const std::string file = name + ".exe";
#else
  constexpr char Separator = ':';
  const std::string& file = name;
#endif
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string folders = path;
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(Separator, start);
    if (end == std::string::npos) end = folders.size();
    if (end > start) {
      const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / file;
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

ScratchFolder::ScratchFolder() {
  std::random_device entropy;
  std::mt19937 random(entropy());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  do path_ = base / ("qbbs-arc-" + std::to_string(random()));
  while (!std::filesystem::create_directory(path_));
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool RunIn(const std::filesystem::path& folder, const std::string& command, const std::filesystem::path& output) {
  const std::string line = "cd '" + folder.string() + "' && " + command + " >'" + output.string() + "' 2>'" +
                           output.string() + ".err' </dev/null";
  return std::system(line.c_str()) == 0;
}

}  // namespace qbbs::test

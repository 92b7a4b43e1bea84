#include "tests/support/deflate64_samples.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace qbbs::test {

namespace fs = std::filesystem;

Bytes ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

Bytes TextLines(int lines) {
  std::string text;
  for (int line = 0; line < lines; ++line) {
    text += "Line " + std::to_string(line) + ": the quick brown fox jumps over " + std::to_string(line * 37 % 101) +
            " lazy dogs\r\n";
  }
  return Bytes(text.begin(), text.end());
}

Bytes BinaryRecords(std::uint32_t records) {
  Bytes bytes;
  for (std::uint32_t record = 0; record < records; ++record) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(record >> (8 * i)));
    bytes.push_back(static_cast<std::uint8_t>(record % 7));
    bytes.push_back(0);
  }
  return bytes;
}

Bytes Runs(int runs) {
  Bytes bytes;
  for (int run = 0; run < runs; ++run) {
    bytes.insert(bytes.end(), static_cast<std::size_t>(run * run * 31 + 1), static_cast<std::uint8_t>(run));
  }
  return bytes;
}

Bytes SkewedRandom(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() & random());
  return bytes;
}

Bytes FarRepeats(std::size_t blockSize, int copies, int lines) {
  std::mt19937 random(64);
  Bytes block(blockSize);
  for (std::uint8_t& byte : block) byte = static_cast<std::uint8_t>(random());
  Bytes bytes;
  for (int copy = 0; copy < copies; ++copy) bytes.insert(bytes.end(), block.begin(), block.end());
  const Bytes text = TextLines(lines);
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

std::uint32_t Little(const Bytes& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
  return value;
}

Bytes Slice(const Bytes& bytes, std::size_t at, std::size_t count) {
  if (at > bytes.size() || count > bytes.size() - at) throw std::out_of_range("past the end of the archive");
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> Deflate64SampleFiles(int scale) {
  return {{"text.txt", TextLines(4000 / scale)},
          {"binary.dat", BinaryRecords(20000u / static_cast<std::uint32_t>(scale))},
          {"runs.dat", Runs(60 / scale)},
          {"random.dat", SkewedRandom(100000 / static_cast<std::size_t>(scale), 29)},
          // 40 000 bytes are past distance code 29's reach (32 768), and
          // 50 000 past code 30's (49 152).
          {"far.dat", FarRepeats(40000, 50 / scale + 1, 2000 / scale)},
          {"farther.dat", FarRepeats(50000, 2, 10)}};
}

std::vector<StoredZipMember> ZipMembers(const Bytes& zip) {
  if (zip.size() < 22) throw std::out_of_range("no end of the central directory");
  std::size_t end = zip.size() - 22;
  while (Little(zip, end, 4) != 0x06054b50) {
    if (end == 0) throw std::out_of_range("no end of the central directory");
    --end;
  }
  std::vector<StoredZipMember> members;
  std::size_t at = Little(zip, end + 16, 4);
  for (std::uint32_t count = Little(zip, end + 10, 2); count > 0; --count) {
    StoredZipMember member;
    member.method = Little(zip, at + 10, 2);
    const std::size_t packedSize = Little(zip, at + 20, 4);
    member.size = Little(zip, at + 24, 4);
    const std::size_t nameLength = Little(zip, at + 28, 2);
    const Bytes name = Slice(zip, at + 46, nameLength);
    member.name.assign(name.begin(), name.end());
    const std::size_t local = Little(zip, at + 42, 4);
    if (Little(zip, local + 8, 2) != member.method) throw std::out_of_range("a local header of another method");
    const std::size_t data = local + 30 + Little(zip, local + 26, 2) + Little(zip, local + 28, 2);
    member.packed = Slice(zip, data, packedSize);
    members.push_back(std::move(member));
    at += 46 + nameLength + Little(zip, at + 30, 2) + Little(zip, at + 32, 2);
  }
  return members;
}

std::vector<StoredZipMember> PackDeflate64(const std::string& sevenZip, const fs::path& folder,
                                           const std::vector<std::pair<std::string, Bytes>>& files) {
  std::string command = "cd \"" + folder.string() + "\" && \"" + sevenZip + "\" a -tzip -mm=Deflate64 a.zip";
  for (const auto& [name, bytes] : files) {
    WriteWholeFile(folder / name, bytes);
    command += " " + name;
  }
  if (std::system((command + " >7zz.log 2>&1").c_str()) != 0) return {};
  return ZipMembers(ReadWholeFile(folder / "a.zip"));
}

}  // namespace qbbs::test

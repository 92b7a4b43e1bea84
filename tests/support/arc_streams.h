// What the ARC tests and the ARC fuzz seeds are made of: the members' data,
// the packing of the methods no archiver here writes (runs, and the first
// LZW methods), archives assembled from header fields, and runs of the real
// archivers in scratch folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qbbs::test {

using Bytes = std::vector<std::uint8_t>;

// Lines of words, each line numbered.
Bytes TextLines(std::size_t lines);
// Runs of 10 to 199 of random bytes.
Bytes ByteRuns(std::uint32_t seed, std::size_t runs);
// `count` bytes drawn at random from `alphabet`.
Bytes FewSymbols(std::uint32_t seed, std::size_t count, std::string_view alphabet);
Bytes RandomBytes(std::uint32_t seed, std::size_t count);

// ARC's packing of runs: a byte repeated 3 to 255 times as the byte, 0x90
// and the count; 0x90 itself as 0x90 0.
Bytes PackRuns(const Bytes& bytes);
// The first LZW methods' codes (methods 5 to 7 before their runs): 12-bit
// codes, high bits first, of a table placed by the first hash (the middle of
// a square) or the faster one (a product).
enum class CrunchHash { MiddleOfSquare, Multiply };
Bytes CrunchStatic(const Bytes& bytes, CrunchHash hash);

// One header and its member, as the fields say; method 1 gets the older
// header without the unpacked size.
struct ArcEntry {
  int method = 2;
  std::string name;
  Bytes packed;
  std::uint32_t size = 0;
  std::uint16_t crc = 0;
};
// The entries in turn, then the end marker (0x1A 0) unless left out.
Bytes ArcArchive(const std::vector<ArcEntry>& entries, bool endMarker = true);
// An entry of `data` packed by `method` (1, 2, 3, 5, 6 or 7) with the
// packing above.
ArcEntry PackedEntry(int method, const std::string& name, const Bytes& data);

// The path of a program found on PATH; empty when there is none.
std::filesystem::path ToolOnPath(const std::string& name);

// A new folder of its own under the system's temporary folder, removed
// with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

Bytes ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const Bytes& bytes);

// Runs `command` through the shell in `folder`, its standard output into
// `output` and its standard error into `output` with ".err" added; whether
// it exited with status 0.
bool RunIn(const std::filesystem::path& folder, const std::string& command, const std::filesystem::path& output);

}  // namespace qbbs::test

// Deflate64 streams packed by 7-Zip, for the decoder's tests and the seeds
// of its fuzz target: sample contents, 7-Zip run on them, and the members of
// the ZIP archive it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/external_tool.h"

namespace qbbs::test {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes);

// Files to pack, by name: lines of text, binary records, runs, random bytes
// with fewer bits set than clear (7-Zip stores evenly random ones as they
// are, method 0), and a random block repeated, which only distances past
// 32 KiB reach. `scale` 1 gives about 2 MB in all; a larger one less.
std::vector<std::pair<std::string, Bytes>> Deflate64SampleFiles(int scale = 1);

// One member of a ZIP archive, as its central directory and local header
// give it.
struct StoredZipMember {
  std::string name;
  std::uint32_t method = 0;
  std::size_t size = 0;
  Bytes packed;
};
// The members of a ZIP archive of 7-Zip's (no ZIP64); throws
// std::out_of_range when the archive is shorter than its directory says or
// a local header's method is not the directory's.
std::vector<StoredZipMember> ZipMembers(const Bytes& zip);

// Writes the files into `folder` and packs them with `sevenZip` into
// folder/a.zip, Deflate64; the members, or none when 7-Zip failed.
std::vector<StoredZipMember> PackDeflate64(const std::string& sevenZip, const std::filesystem::path& folder,
                                           const std::vector<std::pair<std::string, Bytes>>& files);

}  // namespace qbbs::test

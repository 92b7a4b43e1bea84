// Writes the seeds of fuzz_inflate64 into the folder its argument names:
// small streams of each kind of block, and, when 7zz is on the PATH, the
// members 7-Zip packs of small samples, each behind its size in three bytes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/deflate64_samples.h"
#include "tests/unit/process_environment.h"

namespace {

using qbbs::test::Bytes;

void WriteSeed(const std::filesystem::path& folder, const std::string& name, std::size_t size, const Bytes& packed) {
  Bytes seed = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                static_cast<std::uint8_t>(size >> 16)};
  seed.insert(seed.end(), packed.begin(), packed.end());
  qbbs::test::WriteWholeFile(folder / name, seed);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  // A last stored block of "abc"; a last fixed block of "a" and a copy of
  // 3 bytes from 1 back.
  WriteSeed(folder, "stored", 3, {0x01, 0x03, 0x00, 0xfc, 0xff, 'a', 'b', 'c'});
  WriteSeed(folder, "fixed", 4, {0x4b, 0x04, 0x02, 0x00});

  const std::string sevenZip = qbbs::test::FindOnPath("7zz").string();
  if (sevenZip.empty()) {
    std::puts("no 7zz on the PATH: only the hand-made seeds of fuzz_inflate64");
    return 0;
  }
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("qbbs-inflate64-seeds-" + std::to_string(qbbs::test::ProcessId()));
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  // Small samples keep the fuzzer's inputs short; the random block repeated
  // stays past 32 KiB.
  const std::vector<qbbs::test::StoredZipMember> members =
      qbbs::test::PackDeflate64(sevenZip, work, qbbs::test::Deflate64SampleFiles(25));
  std::filesystem::remove_all(work);
  if (members.empty()) {
    std::fputs("7zz failed to pack the samples\n", stderr);
    return 1;
  }
  for (const qbbs::test::StoredZipMember& member : members) {
    if (member.method == 9) WriteSeed(folder, member.name, member.size, member.packed);
  }
  return 0;
}

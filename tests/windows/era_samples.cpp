// Writes, for the Windows build's tests under Wine, the files of a board
// archive of the early 1990s into FOLDER/BBS and the ZIPs that the tests'
// own shrink and implode encoders make of them, one for each packing, as
// FOLDER/<packing>.ZIP; the real tools pack the same folder beside them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/own_zip_samples.h"
#include "tests/support/zip_writer.h"

namespace {

namespace fs = std::filesystem;

bool Put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: era_samples FOLDER\n", stderr);
    return 2;
  }
  const fs::path folder = argv[1];
  std::error_code error;
  fs::create_directories(folder / "BBS", error);
  const auto files = qbbs::test::EraBoardFiles("BBS");
  for (const auto& [name, bytes] : files) {
    if (!Put(folder / name, bytes)) return 1;
  }
  for (const qbbs::test::Packing& packing : qbbs::test::kOwnPackings) {
    std::vector<qbbs::test::ZipMember> members;
    for (const auto& [name, bytes] : files) members.push_back(qbbs::test::Packed(packing, name, bytes));
    if (!Put(folder / (std::string(packing.name) + ".ZIP"), qbbs::test::WriteZip(members))) return 1;
  }
  return 0;
}

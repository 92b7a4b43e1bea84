// Writes the seeds of fuzz_explode into the folder its argument names: text,
// runs and random bytes imploded in each window and tree count by the tests'
// encoder, each behind the byte of its flags and its size, as the target
// reads them.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/implode_writer.h"

namespace {

std::vector<std::uint8_t> Samples(int kind) {
  std::mt19937 random(static_cast<std::uint32_t>(kind));
  std::vector<std::uint8_t> bytes;
  switch (kind) {
    case 0:  // text
      for (const char* const line = "The sysop's board: message areas, file areas and events.\r\n";
           bytes.size() < 3000;) {
        bytes.insert(bytes.end(), line, line + std::char_traits<char>::length(line));
        bytes.push_back(static_cast<std::uint8_t>('a' + random() % 26));
      }
      break;
    case 1:  // runs, from zeros at the start
      bytes.assign(400, 0);
      for (int run = 0; run < 8; ++run) bytes.insert(bytes.end(), 30 + 90 * run, static_cast<std::uint8_t>('A' + run));
      break;
    default:  // random, repeated past a small window
      for (int n = 0; n < 2500; ++n) bytes.push_back(static_cast<std::uint8_t>(random() >> 24));
      bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + 2000);
      break;
  }
  return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  for (int kind = 0; kind < 3; ++kind) {
    const std::vector<std::uint8_t> bytes = Samples(kind);
    for (int mode = 0; mode < 4; ++mode) {
      const qbbs::test::ImplodeOptions options{(mode & 1) != 0, (mode & 2) != 0};
      std::vector<std::uint8_t> seed = {static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(bytes.size()),
                                        static_cast<std::uint8_t>(bytes.size() >> 8),
                                        static_cast<std::uint8_t>(bytes.size() >> 16)};
      const std::vector<std::uint8_t> packed = qbbs::test::Implode(bytes, options);
      seed.insert(seed.end(), packed.begin(), packed.end());
      std::ofstream out(folder / ("seed" + std::to_string(kind) + "-" + std::to_string(mode)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
      if (!out.flush()) return 1;
    }
  }
  return 0;
}

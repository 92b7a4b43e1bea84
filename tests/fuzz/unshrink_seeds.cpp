// Writes the seeds of fuzz_unshrink into the folder its argument names: data
// of a few kinds shrunk by the tests' encoder, each behind its size in three
// bytes. The random bytes fill the table and clear it; the two letters also
// spell strings through codes freed and given again.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/shrink_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Drawn(std::size_t size, unsigned letters, unsigned first) {
  std::mt19937 random(size);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(first + random() % letters);
  return bytes;
}

Bytes Prose(std::size_t size) {
  static const char* const words[] = {"the ", "message ", "area ", "sysop ", "node ", "\r\n"};
  std::mt19937 random(3);
  std::string text;
  while (text.size() < size) text += words[random() % 6];
  return Bytes(text.begin(), text.begin() + size);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  const Bytes samples[] = {Bytes{'Q'}, Prose(2000), Bytes(3000, 'z'), Drawn(12000, 256, 0), Drawn(40000, 2, 'a')};
  int number = 0;
  for (const Bytes& sample : samples) {
    const qbbs::test::Shrunk shrunk = qbbs::test::Shrink(sample);
    Bytes seed = {static_cast<std::uint8_t>(sample.size()), static_cast<std::uint8_t>(sample.size() >> 8),
                  static_cast<std::uint8_t>(sample.size() >> 16)};
    seed.insert(seed.end(), shrunk.packed.begin(), shrunk.packed.end());
    std::ofstream out(folder / ("seed" + std::to_string(number++)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    if (!out) return 1;
  }
  return 0;
}

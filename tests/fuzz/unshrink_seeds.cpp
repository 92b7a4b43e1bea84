// Writes the seeds of fuzz_unshrink into the folder its argument names: data
// of a few kinds shrunk by the tests' encoder, each behind its size in three
// bytes. The random bytes fill the table and clear it; a stream written code
// by code spells a string through a code freed and given again.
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

// Codes of 9 bits, lowest bit first: "a" "b" "c" 257 259, a partial clear,
// then "d" 258 258, which give "abcabcaddddddd".
Bytes ThroughAFreedCode() {
  const std::uint32_t codes[] = {'a', 'b', 'c', 257, 259, 256, 2, 'd', 258, 258};
  Bytes packed;
  std::uint32_t bits = 0;
  int held = 0;
  for (const std::uint32_t code : codes) {
    bits |= code << held;
    for (held += 9; held >= 8; held -= 8, bits >>= 8) packed.push_back(static_cast<std::uint8_t>(bits));
  }
  if (held > 0) packed.push_back(static_cast<std::uint8_t>(bits));
  return packed;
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
  const Bytes samples[] = {Bytes{'Q'}, Prose(2000), Bytes(3000, 'z'), Drawn(12000, 256, 0), Drawn(40000, 3, 'a')};
  const auto seed = [](std::size_t size, const Bytes& packed) {
    Bytes bytes = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                   static_cast<std::uint8_t>(size >> 16)};
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    return bytes;
  };
  std::vector<Bytes> seeds;
  for (const Bytes& sample : samples) seeds.push_back(seed(sample.size(), qbbs::test::Shrink(sample).packed));
  seeds.push_back(seed(14, ThroughAFreedCode()));
  int number = 0;
  for (const Bytes& bytes : seeds) {
    std::ofstream out(folder / ("seed" + std::to_string(number++)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
  }
  return 0;
}

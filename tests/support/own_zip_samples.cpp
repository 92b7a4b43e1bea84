#include "tests/support/own_zip_samples.h"

#include <random>

#include "examples/generator/demo_board.h"
#include "tests/support/implode_writer.h"
#include "tests/support/shrink_encoder.h"

namespace qbbs::test {

using Bytes = std::vector<std::uint8_t>;

ZipMember Packed(const Packing& packing, const std::string& name, const Bytes& bytes) {
  if (packing.method == 1) return {name, bytes, 1, 0, Shrink(bytes).packed};
  const ImplodeOptions options{packing.bigWindow, packing.literalTree};
  return {name, bytes, 6, ImplodeFlags(options), Implode(bytes, options)};
}

std::vector<std::pair<std::string, Bytes>> EraBoardFiles(const std::string& folder) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const build::BoardFile& file : build::DemoBoardFiles()) files.emplace_back(folder + "/" + file.name, file.bytes);
  std::string text;
  for (int line = 0; text.size() < 30000; ++line) {
    text += "Area " + std::to_string(line % 97) + ": the sysop's notes on file area " + std::to_string(line * 7 % 31) +
            "\r\n";
  }
  files.emplace_back(folder + "/README.TXT", Bytes(text.begin(), text.end()));
  Bytes binary;
  for (std::uint32_t record = 0; binary.size() < 20000; ++record) {
    binary.insert(binary.end(), {static_cast<std::uint8_t>(record), static_cast<std::uint8_t>(record >> 8), 0, 0xff});
  }
  files.emplace_back(folder + "/USERS.BBS", binary);
  Bytes runs(600, 0);
  for (int run = 0; run < 30; ++run) {
    runs.insert(runs.end(), run % 3 == 0 ? 900 + run : 4 + run, static_cast<std::uint8_t>('A' + run % 26));
  }
  files.emplace_back(folder + "/RUNS.BIN", runs);
  std::mt19937 random(5);
  // 9000 random bytes, then the first 8000 again (filled in place: GCC 12
  // at -O3 takes an insert of the copy for an overlapping one).
  Bytes noise(17000);
  for (std::size_t at = 0; at < noise.size(); ++at) {
    noise[at] = at < 9000 ? static_cast<std::uint8_t>(random() >> 24) : noise[at - 9000];
  }
  files.emplace_back(folder + "/RANDOM.BIN", noise);
  files.emplace_back(folder + "/EMPTY.TXT", Bytes{});
  return files;
}

}  // namespace qbbs::test

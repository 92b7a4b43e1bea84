// Writes the seeds of fuzz_qbbsconf into the folder its argument names: the
// first records of each demo board file, each behind the byte that makes the
// target read it as that file. Short inputs keep the fuzzer fast; the whole
// files' round trip is a unit test.
#include <algorithm>
#include <filesystem>
#include <string>

#include "demo_board.h"
#include "record_builder.h"

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];
  const qbbs::build::Bytes files[] = {qbbs::build::DemoConfigFile(), qbbs::build::DemoMsgAreaFile(),
                                      qbbs::build::DemoFileAreaFile(), qbbs::build::DemoEventFile()};
  // The whole configuration record, three areas of each kind and every event.
  const std::size_t sizes[] = {2084, 3 * 148, 3 * 234, 30 * 19};
  for (std::size_t kind = 0; kind < 4; ++kind) {
    qbbs::build::Bytes seed = {static_cast<std::uint8_t>(kind)};
    seed.insert(seed.end(), files[kind].begin(), files[kind].begin() + std::min(sizes[kind], files[kind].size()));
    qbbs::build::WriteFile(folder / ("seed" + std::to_string(kind)), seed);
  }
  return 0;
}

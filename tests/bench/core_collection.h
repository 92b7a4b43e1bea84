// The collection that `make bench` times `qbbsconf find` over on one core
// and on several: many archives of the kinds find meets, each a board's
// files with their file lists beside them (compressed tars, which are read
// whole, and ZIP, 7z and the era's ARJ, ARC and LHA), packed by the real
// archivers, and board folders among them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qbbs::bench {

struct CoreCollection {
  std::vector<std::string> kinds;    // the kinds packed: "tar.gz", "arj -m1", ...
  std::vector<std::string> leftOut;  // each kind left out, and why: "arc a: no arc on the PATH"
  int archives = 0, folders = 0, boards = 0;
  std::uintmax_t bytes = 0;  // the archives' bytes together
};

// Writes `archives` archives (copies of one packed archive of each kind and
// size, taken in turn) and half as many board folders under `root`, twenty
// archives and ten folders to a folder, using `work` to pack them in.
CoreCollection WriteCoreCollection(const std::filesystem::path& root, const std::filesystem::path& work, int archives);

}  // namespace qbbs::bench

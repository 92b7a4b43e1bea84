// ZIP members packed by the tests' own shrink and implode encoders, and the
// files a board archive of the early 1990s holds: the demo board's four
// beside text, binary records, runs and random bytes, enough for shrink's
// table to fill and be cleared in part and for implode's matches to reach
// across its window.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/zip_writer.h"

namespace qbbs::test {

struct Packing {
  const char* name;
  std::uint16_t method;  // 1 shrink, 6 implode
  bool bigWindow = false;
  bool literalTree = false;
};
inline constexpr Packing kOwnPackings[] = {
    {"Shrink", 1},
    {"Implode4KTwoTrees", 6, false, false},
    {"Implode4KThreeTrees", 6, false, true},
    {"Implode8KTwoTrees", 6, true, false},
    {"Implode8KThreeTrees", 6, true, true},
};

// GoogleTest shows a packing by its name.
inline void PrintTo(const Packing& packing, std::ostream* out) { *out << packing.name; }

ZipMember Packed(const Packing& packing, const std::string& name, const std::vector<std::uint8_t>& bytes);

// The files, each named `folder`/NAME.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> EraBoardFiles(const std::string& folder);

}  // namespace qbbs::test

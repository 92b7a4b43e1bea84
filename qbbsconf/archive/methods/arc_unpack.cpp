#include "qbbsconf/archive/methods/arc_unpack.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "qbbsconf/archive/methods/arc_crunch.h"
#include "qbbsconf/archive/methods/arc_dynamic_lzw.h"
#include "qbbsconf/archive/methods/arc_output.h"

namespace qbbs {
namespace {

// A squeezed stream's tree: each node's two children, a node number (0 or
// more) or a leaf, -1 - its value, where value 256 ends the stream.
constexpr int MaxNodes = 256;
constexpr int EndValue = 256;
using Tree = std::array<std::array<int, 2>, MaxNodes>;

}  // namespace

Unpacked UnpackArcStored(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  if (packed.size() > size) return NotUnpacked(arc::PassesSize);
  if (packed.size() < size) return NotUnpacked(arc::EndsEarly);
  const std::span<const std::uint8_t> given = packed.first(std::min(size, wanted));
  return {std::vector<std::uint8_t>(given.begin(), given.end()), {}};
}

Unpacked UnpackArcPacked(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  std::vector<std::uint8_t> bytes = arc::MemberRoom(packed, size, 4, wanted);
  arc::RepeatOutput out(bytes, size, wanted);
  for (const std::uint8_t byte : packed)
    if (!out.Put(byte)) return arc::Stopped(out, bytes);
  return arc::Finished(std::move(bytes), size);
}

Unpacked UnpackArcSqueezed(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  if (packed.size() < 2) return NotUnpacked(arc::EndsEarly);
  const std::size_t nodes = packed[0] | static_cast<std::size_t>(packed[1]) << 8;
  if (nodes > MaxNodes) return NotUnpacked("a tree of more than 256 nodes");
  if (packed.size() < 2 + 4 * nodes) return NotUnpacked(arc::EndsEarly);
  Tree tree{};
  tree[0] = {-1 - EndValue, -1 - EndValue};  // no nodes: the stream holds nothing
  for (std::size_t n = 0; n < nodes; ++n) {
    for (int side = 0; side < 2; ++side) {
      const std::uint8_t* field = &packed[2 + 4 * n + 2 * side];
      const int child = static_cast<std::int16_t>(field[0] | field[1] << 8);
      if (child >= static_cast<int>(nodes)) return NotUnpacked("a tree node past the tree");
      if (child < -1 - EndValue) return NotUnpacked("a tree leaf past the end value");
      tree[n][side] = child;
    }
  }
  std::vector<std::uint8_t> bytes = arc::MemberRoom(packed, size, 16, wanted);
  arc::RepeatOutput out(bytes, size, wanted);
  int node = 0;
  for (std::size_t at = 2 + 4 * nodes; at < packed.size(); ++at) {
    unsigned bits = packed[at];
    for (int bit = 0; bit < 8; ++bit, bits >>= 1) {
      const int child = tree[node][bits & 1];
      if (child >= 0) {
        node = child;
        continue;
      }
      const int value = -1 - child;
      if (value == EndValue) return arc::Finished(std::move(bytes), size);
      if (!out.Put(static_cast<std::uint8_t>(value))) {
        // ARC 5.21's squeezer writes a member's last run twice, which its own
        // extractor then finds too long: the member ends at its size.
        if (out.Overflowed() && !out.Enough()) return arc::Finished(std::move(bytes), size);
        return arc::Stopped(out, bytes);
      }
      node = 0;
    }
  }
  // ARC itself ends a stream that stops before its end value there.
  return arc::Finished(std::move(bytes), size);
}

Unpacked UnpackArcMethod(int method, std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  switch (method) {
    case 1:
    case 2:
      return UnpackArcStored(packed, size, wanted);
    case 3:
      return UnpackArcPacked(packed, size, wanted);
    case 4:
      return UnpackArcSqueezed(packed, size, wanted);
    case 5:
      return UnpackArcCrunchedPlain(packed, size, wanted);
    case 6:
      return UnpackArcCrunchedPacked(packed, size, wanted);
    case 7:
      return UnpackArcCrunchedFastHash(packed, size, wanted);
    case 8:
      return UnpackArcCrunchedDynamic(packed, size, wanted);
    case 9:
      return UnpackArcSquashed(packed, size, wanted);
    default:
      return NotUnpacked("no decoder for method " + std::to_string(method));
  }
}

}  // namespace qbbs

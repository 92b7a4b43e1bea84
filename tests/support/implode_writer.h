// A small implode encoder (ZIP method 6) for the decoder's tests: greedy
// matches over the whole window, trees whose bit lengths come from the
// data's counts or are given, written as PKWARE's notes describe, so that
// Info-ZIP's unzip can check every stream it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qbbs::test {

struct ImplodeOptions {
  bool bigWindow = true;    // 8 KiB window, seven low distance bits (flag bit 1)
  bool literalTree = true;  // literals coded by a tree of their own (flag bit 2)
  // Bit lengths to use instead of those the data's counts give: 256 for
  // the literals, 64 for the lengths and for the distances; each set must
  // fill its tree.
  std::vector<std::uint8_t> literalLengths{};
  std::vector<std::uint8_t> lengthLengths{};
  std::vector<std::uint8_t> distanceLengths{};
};

// What the encoder chose, so that a test can tell that its data reached
// what it is meant to: the longest match and distance, matches reaching
// before the first byte.
struct ImplodeStats {
  std::size_t literals = 0;
  std::size_t matches = 0;
  std::size_t longestMatch = 0;
  std::size_t longestDistance = 0;
  std::size_t matchesBeforeStart = 0;
};

// The general-purpose flag bits the options stand for.
std::uint16_t ImplodeFlags(const ImplodeOptions& options);

// `data` imploded.
std::vector<std::uint8_t> Implode(std::span<const std::uint8_t> data, const ImplodeOptions& options,
                                  ImplodeStats* stats = nullptr);

// A tree's bit lengths as stored: the count of bytes less one, then for
// each run of up to 16 equal lengths a byte of (run - 1) << 4 | (length - 1).
std::vector<std::uint8_t> TreeDescription(std::span<const std::uint8_t> lengths);

// Bit lengths from 1 to 16 that fill a tree of 64 or of 256 values, the
// short codes going to the lowest values.
std::vector<std::uint8_t> LadderLengths(int values);

}  // namespace qbbs::test

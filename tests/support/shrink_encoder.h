// A shrinking encoder (ZIP method 1) for the tests: plain LZW that raises the
// code size only when a code would not fit, and clears the table partly as
// soon as it is full. It counts what it did, so that a test can tell that its
// input reached the code sizes and the clearings it means to check.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qbbs::test {

struct Shrunk {
  std::vector<std::uint8_t> packed;
  int codeSizeIncreases = 0;
  int largestCodeSize = 9;
  int partialClears = 0;
  // Codes written whose string passes through a code given again since
  // (a string added just after a partial clear that freed its prefix).
  int stringsThroughReusedCodes = 0;
};

Shrunk Shrink(std::span<const std::uint8_t> bytes);

}  // namespace qbbs::test

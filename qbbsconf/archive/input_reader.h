// An archive's bytes read at any offset, whether they are a file open on a
// descriptor or held in memory; reads near the last one are served from
// what that one brought in, so that records read in the order they lie in
// cost one pass over the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qbbsconf/archive/archive_formats.h"

namespace qbbs {

class InputReader {
 public:
  explicit InputReader(const ArchiveInput& input);

  // Empty when the input's size is known; else why it is not, and nothing
  // can be read.
  const std::string& Problem() const { return problem_; }
  std::uint64_t Size() const { return size_; }

  // Exactly `out.size()` bytes from `offset`; false when the input ends
  // first or the file could not be read there.
  bool Read(std::uint64_t offset, std::span<std::uint8_t> out);

 private:
  ArchiveInput input_;
  std::uint64_t size_ = 0;
  std::string problem_;
  std::vector<std::uint8_t> window_;
  std::uint64_t windowStart_ = 0;
};

}  // namespace qbbs

// The bytes an ARJ decoder has given so far, up to the member's declared
// size, or up to the head asked for (unpacked.h); a match copies from them,
// as they hold the whole window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

class ArjOutput {
 public:
  // Room is taken in steps: a damaged header may declare gigabytes for a
  // few packed bytes.
  ArjOutput(std::size_t size, std::size_t packedSize, std::size_t wanted = WholeMember);

  std::size_t Left() const { return size_ - at_; }
  std::size_t Given() const { return at_; }
  // Whether the decoder is to go on: the member, or the head asked for, is
  // not yet given whole.
  bool Wanting() const { return at_ < wanted_; }

  // The caller has seen that Left() is not 0.
  void Literal(std::uint8_t byte) {
    if (at_ == bytes_.size()) Grow(1);
    bytes_[at_++] = byte;
  }
  // The caller has seen that `length` is at most Left() and `distance`
  // from 1 to Given().
  void Match(std::size_t distance, std::size_t length);

  // The bytes given, those of a head past what was asked for left out.
  std::vector<std::uint8_t> Take();

 private:
  void Grow(std::size_t needed);

  std::vector<std::uint8_t> bytes_;
  std::size_t size_;
  std::size_t wanted_;
  std::size_t at_ = 0;
};

}  // namespace qbbs

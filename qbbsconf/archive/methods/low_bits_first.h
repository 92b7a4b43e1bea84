// Reads a packed stream bit by bit, each byte's lowest bit first, as the
// ZIP methods, and ARC's, store their codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qbbs {

class LowBitsFirst {
 public:
  explicit LowBitsFirst(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // The next `count` bits (0 to 24) as a number whose lowest bit came
  // first; false, reading nothing, when fewer are left.
  bool Read(int count, std::uint32_t& value);
  // The next `count` bits without reading them; the bits past the end
  // count as zeros, and `available` tells how many are real.
  std::uint32_t Peek(int count, int& available);
  // Skips `count` bits that Peek has shown to be there.
  void Skip(int count);
  // Skips to the start of the next byte, as a stored block starts there.
  void ToByte();
  // Bytes not yet read (after ToByte, whole bytes).
  std::size_t BytesLeft() const { return bytes_.size() - next_ + held_ / 8; }
  bool AtEnd() const { return held_ == 0 && next_ == bytes_.size(); }

 private:
  void Fill();

  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;  // the next byte not yet in held bits
  std::uint32_t bits_ = 0;
  int held_ = 0;
};

}  // namespace qbbs

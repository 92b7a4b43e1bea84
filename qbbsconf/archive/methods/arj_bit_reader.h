// Reads ARJ's packed stream bit by bit, each byte's highest bit first. Past
// the last byte it gives zeros, as ARJ's own reader does, and remembers
// whether any of them were taken: a decoder that took one read a stream that
// ended early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qbbs {

class ArjBitReader {
 public:
  explicit ArjBitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) { Fill(); }

  // The next `count` bits (0 to 16), the first of them highest, without
  // reading them.
  std::uint32_t Peek(int count) const { return count == 0 ? 0 : static_cast<std::uint32_t>(bits_ >> (64 - count)); }
  // Reads `count` bits (0 to 16).
  void Skip(int count) {
    bits_ <<= count;
    held_ -= count;
    if (held_ < 16) Fill();
  }
  std::uint32_t Read(int count) {
    const std::uint32_t value = Peek(count);
    Skip(count);
    return value;
  }
  // Whether a bit past the last byte has been read.
  bool PastTheEnd() const { return held_ < padding_; }

 private:
  void Fill();

  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;    // the next byte not yet in bits_
  std::uint64_t bits_ = 0;  // the held bits, the next one highest
  int held_ = 0;
  int padding_ = 0;  // how many of the last held bits are zeros past the end
};

}  // namespace qbbs

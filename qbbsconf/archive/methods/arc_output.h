// Where ARC's decoders put a member's bytes: straight into the member, or
// through the undoing of ARC's run packing first. Both refuse a byte past
// the member's declared size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs::arc {

// Room for a member's bytes, reserved up to what `packed` could give
// (`expansion` bytes per packed byte at most, a bound kept low enough that a
// damaged header declaring gigabytes reserves nothing near them).
inline std::vector<std::uint8_t> MemberRoom(std::span<const std::uint8_t> packed, std::size_t size,
                                            std::size_t expansion) {
  std::vector<std::uint8_t> bytes;
  const std::size_t most = packed.size() > (std::size_t{1} << 40) / expansion ? size : packed.size() * expansion;
  bytes.reserve(std::min(size, most + 64));
  return bytes;
}

inline constexpr const char* PassesSize = "the output would pass the declared size";
inline constexpr const char* EndsEarly = "the packed bytes end early";

// The bytes of a stream decoded to its end: the member, when they are as
// many as it declares.
inline Unpacked Finished(std::vector<std::uint8_t> bytes, std::size_t size) {
  if (bytes.size() != size) return NotUnpacked(EndsEarly);
  return {std::move(bytes), {}};
}

// Bytes as they come.
class PlainOutput {
 public:
  PlainOutput(std::vector<std::uint8_t>& bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  // False, writing nothing, when the byte would pass the declared size.
  bool Put(std::uint8_t byte) {
    if (bytes_.size() == size_) return false;
    bytes_.push_back(byte);
    return true;
  }
  const char* Problem() const { return PassesSize; }

 private:
  std::vector<std::uint8_t>& bytes_;
  std::size_t size_;
};

// ARC's run packing undone: 0x90 followed by a count N repeats the byte
// before it until N stand in a row; 0x90 followed by 0 is 0x90 itself, which
// leaves the byte a later run repeats as it was.
class RepeatOutput {
 public:
  static constexpr std::uint8_t Marker = 0x90;

  RepeatOutput(std::vector<std::uint8_t>& bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  // False when the bytes would pass the declared size (those that fit are
  // written) or a run has no byte before it to repeat (Problem tells which).
  bool Put(std::uint8_t byte) {
    if (afterMarker_) {
      afterMarker_ = false;
      if (byte == 0) return Append(Marker);
      if (!haveLast_) return false;
      const std::size_t more = byte - 1u;
      const std::size_t room = size_ - bytes_.size();
      bytes_.insert(bytes_.end(), more < room ? more : room, last_);
      if (more > room) overflowed_ = true;
      return more <= room;
    }
    if (byte == Marker) {
      afterMarker_ = true;
      return true;
    }
    last_ = byte;
    haveLast_ = true;
    return Append(byte);
  }
  const char* Problem() const { return overflowed_ ? PassesSize : "a run with no byte before it"; }
  bool Overflowed() const { return overflowed_; }

 private:
  bool Append(std::uint8_t byte) {
    if (bytes_.size() == size_) {
      overflowed_ = true;
      return false;
    }
    bytes_.push_back(byte);
    return true;
  }

  std::vector<std::uint8_t>& bytes_;
  std::size_t size_;
  std::uint8_t last_ = 0;
  bool haveLast_ = false;
  bool afterMarker_ = false;
  bool overflowed_ = false;
};

}  // namespace qbbs::arc

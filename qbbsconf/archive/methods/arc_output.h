// Where ARC's decoders put a member's bytes: straight into the member, or
// through the undoing of ARC's run packing first. Both refuse a byte past
// the member's declared size, and stop once a head asked for is given.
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
                                            std::size_t expansion, std::size_t wanted = WholeMember) {
  std::vector<std::uint8_t> bytes;
  const std::size_t most = packed.size() > (std::size_t{1} << 40) / expansion ? size : packed.size() * expansion;
  bytes.reserve(std::min({size, wanted, most + 64}));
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

// The bytes given when `out`, which writes into `bytes`, took no more: the
// head asked for, or why not.
template <class Output>
Unpacked Stopped(const Output& out, std::vector<std::uint8_t>& bytes) {
  if (out.Enough()) return {std::move(bytes), {}};
  return NotUnpacked(out.Problem());
}

// What the bytes of `wanted` of a member's `size` are, once given.
class Wanted {
 public:
  Wanted(std::size_t size, std::size_t wanted) : head_(std::min(size, wanted)), size_(size) {}

  // Whether the head asked for, short of the member, has been given.
  bool Enough(std::size_t given) const { return head_ < size_ && given >= head_; }

 private:
  std::size_t head_;
  std::size_t size_;
};

// Bytes as they come.
class PlainOutput {
 public:
  PlainOutput(std::vector<std::uint8_t>& bytes, std::size_t size, std::size_t wanted = WholeMember)
      : bytes_(bytes), size_(size), wanted_(size, wanted) {}

  // False, writing nothing, when the byte would pass the declared size;
  // false too once the head asked for is given.
  bool Put(std::uint8_t byte) {
    if (bytes_.size() == size_) return false;
    bytes_.push_back(byte);
    return !Enough();
  }
  bool Enough() const { return wanted_.Enough(bytes_.size()); }
  const char* Problem() const { return PassesSize; }

 private:
  std::vector<std::uint8_t>& bytes_;
  std::size_t size_;
  Wanted wanted_;
};

// ARC's run packing undone: 0x90 followed by a count N repeats the byte
// before it until N stand in a row; 0x90 followed by 0 is 0x90 itself, which
// leaves the byte a later run repeats as it was.
class RepeatOutput {
 public:
  static constexpr std::uint8_t Marker = 0x90;

  RepeatOutput(std::vector<std::uint8_t>& bytes, std::size_t size, std::size_t wanted = WholeMember)
      : bytes_(bytes), size_(size), wanted_(size, wanted) {}

  // False when the bytes would pass the declared size (those that fit are
  // written) or a run has no byte before it to repeat (Problem tells which),
  // and once the head asked for is given.
  bool Put(std::uint8_t byte) { return Take(byte) && !Enough(); }
  bool Enough() const { return wanted_.Enough(bytes_.size()); }
  const char* Problem() const { return overflowed_ ? PassesSize : "a run with no byte before it"; }
  bool Overflowed() const { return overflowed_; }

 private:
  bool Take(std::uint8_t byte) {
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
  Wanted wanted_;
  std::uint8_t last_ = 0;
  bool haveLast_ = false;
  bool afterMarker_ = false;
  bool overflowed_ = false;
};

}  // namespace qbbs::arc

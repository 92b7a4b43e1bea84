#include "qbbsconf/archive/methods/arj_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qbbs {

namespace {
// A first step large enough for every member ARJ packs well.
constexpr std::size_t kPackedRatio = 16;
constexpr std::size_t kFirstRoom = 1 << 16;
}  // namespace

ArjOutput::ArjOutput(std::size_t size, std::size_t packedSize, std::size_t wanted)
    : size_(size), wanted_(std::min(size, wanted)) {
  const bool small = packedSize <= (SIZE_MAX - kFirstRoom) / kPackedRatio;
  bytes_.resize(small ? std::min(wanted_, packedSize * kPackedRatio + kFirstRoom) : wanted_);
}

void ArjOutput::Grow(std::size_t needed) {
  const std::size_t twice = bytes_.size() > size_ / 2 ? size_ : bytes_.size() * 2;
  bytes_.resize(std::max(twice, at_ + needed));
}

void ArjOutput::Match(std::size_t distance, std::size_t length) {
  if (at_ + length > bytes_.size()) Grow(length);
  std::uint8_t* to = bytes_.data() + at_;
  const std::uint8_t* from = to - distance;
  if (distance >= length) {
    std::memcpy(to, from, length);
  } else {
    // The copy overlaps what it writes: byte by byte, each written before
    // it is read again.
    for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
  }
  at_ += length;
}

std::vector<std::uint8_t> ArjOutput::Take() {
  bytes_.resize(std::min(at_, wanted_));
  return std::move(bytes_);
}

}  // namespace qbbs

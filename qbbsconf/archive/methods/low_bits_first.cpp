#include "qbbsconf/archive/methods/low_bits_first.h"

#include <utility>

#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

Unpacked NotUnpacked(std::string problem) { return {{}, std::move(problem)}; }

void LowBitsFirst::Fill() {
  while (held_ <= 24 && next_ < bytes_.size()) {
    bits_ |= static_cast<std::uint32_t>(bytes_[next_++]) << held_;
    held_ += 8;
  }
}

bool LowBitsFirst::Read(int count, std::uint32_t& value) {
  int available = 0;
  const std::uint32_t bits = Peek(count, available);
  if (available < count) return false;
  Skip(count);
  value = bits;
  return true;
}

std::uint32_t LowBitsFirst::Peek(int count, int& available) {
  Fill();
  available = held_ < count ? held_ : count;
  return count == 0 ? 0 : bits_ & ((std::uint32_t{1} << count) - 1);
}

void LowBitsFirst::Skip(int count) {
  bits_ = count >= 32 ? 0 : bits_ >> count;
  held_ -= count;
}

void LowBitsFirst::ToByte() { Skip(held_ % 8); }

}  // namespace qbbs

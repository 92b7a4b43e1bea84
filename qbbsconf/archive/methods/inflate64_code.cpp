#include "qbbsconf/archive/methods/inflate64_code.h"

namespace qbbs {

const char* Inflate64Code::Build(std::span<const std::uint8_t> lengths, bool mayLeaveOne) {
  if (lengths.size() > symbols_.size()) return "more symbols than a code holds";
  counts_.fill(0);
  for (const std::uint8_t length : lengths) {
    if (length > MaxLength) return "a code length past 15";
    ++counts_[length];
  }
  used_ = static_cast<int>(lengths.size()) - counts_[0];
  counts_[0] = 0;

  // Each length doubles the codes left; those of that length take theirs.
  int left = 1;
  for (int length = 1; length <= MaxLength; ++length) {
    left = left * 2 - counts_[length];
    if (left < 0) return "more codes than the code lengths allow";
  }
  if (left > 0 && !(mayLeaveOne && (used_ == 0 || (used_ == 1 && counts_[1] == 1)))) {
    return "code lengths that leave codes unused";
  }

  // The first code of each length, and where its symbols start in symbols_.
  std::array<std::uint16_t, MaxLength + 2> start{};
  std::array<std::uint32_t, MaxLength + 1> next{};
  std::uint32_t code = 0;
  for (int length = 1; length <= MaxLength; ++length) {
    start[length + 1] = static_cast<std::uint16_t>(start[length] + counts_[length]);
    next[length] = code;
    code = (code + counts_[length]) << 1;
  }

  fast_.fill(0);
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const int length = lengths[symbol];
    if (length == 0) continue;
    symbols_[start[length]++] = static_cast<std::uint16_t>(symbol);
    const std::uint32_t ownCode = next[length]++;
    if (length > FastBits) continue;
    // The code is sent from its highest bit on, and read lowest bit first.
    std::uint32_t reversed = 0;
    for (int bit = 0; bit < length; ++bit) reversed |= ((ownCode >> bit) & 1u) << (length - 1 - bit);
    const auto entry = static_cast<std::uint16_t>(symbol << 4 | static_cast<std::size_t>(length));
    for (std::uint32_t at = reversed; at < fast_.size(); at += 1u << length) fast_[at] = entry;
  }
  return nullptr;
}

int Inflate64Code::Decode(LowBitsFirst& in) const {
  int available = 0;
  const std::uint32_t bits = in.Peek(MaxLength, available);
  const std::uint16_t entry = fast_[bits & (fast_.size() - 1)];
  if (entry == 0) return SlowDecode(in, bits, available);
  const int length = entry & 15;
  if (length > available) return EndsEarly;
  in.Skip(length);
  return entry >> 4;
}

int Inflate64Code::SlowDecode(LowBitsFirst& in, std::uint32_t bits, int available) const {
  if (used_ == 0) return NotACode;
  // Codes of one length are consecutive numbers, following on from the
  // shorter ones' last code doubled.
  int code = 0;
  int first = 0;
  int index = 0;
  for (int length = 1; length <= MaxLength; ++length) {
    code |= static_cast<int>((bits >> (length - 1)) & 1u);
    const int count = counts_[length];
    if (code - first < count) {
      if (length > available) return EndsEarly;
      in.Skip(length);
      return symbols_[static_cast<std::size_t>(index + code - first)];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return available < MaxLength ? EndsEarly : NotACode;
}

}  // namespace qbbs

// A prefix code of ARJ's methods 1 to 3, given by each symbol's code length
// (0: the symbol is not used) and assigned as ARJ assigns them: the shorter
// codes first, the codes of one length in the order of their symbols. Codes
// of up to `FastBits` bits are found with one look-up, longer ones (up to
// 16 bits) by their length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qbbsconf/archive/methods/arj_bit_reader.h"

namespace qbbs {

template <std::size_t Symbols, int FastBits>
class ArjCodeTable {
 public:
  static constexpr int kMaxLength = 16;

  // False, when the lengths (one per symbol) do not make a code that
  // decodes every sequence of bits: too many codes of some length, or too
  // few, or a length past 16.
  bool Build(std::span<const std::uint8_t, Symbols> lengths) {
    count_.fill(0);
    for (std::size_t symbol = 0; symbol < Symbols; ++symbol) {
      if (lengths[symbol] > kMaxLength) return false;
      lengths_[symbol] = lengths[symbol];
      ++count_[lengths[symbol]];
    }
    std::uint32_t room = 0;  // of 2^16, what the codes take
    for (int length = 1; length <= kMaxLength; ++length) room += std::uint32_t{count_[length]} << (kMaxLength - length);
    if (room != std::uint32_t{1} << kMaxLength) return false;

    std::uint32_t code = 0;
    std::uint16_t placed = 0;
    for (int length = 1; length <= kMaxLength; ++length) {
      first_[length] = code;
      offset_[length] = placed;
      code = (code + count_[length]) << 1;
      placed = static_cast<std::uint16_t>(placed + count_[length]);
    }
    fast_.fill(kLonger);
    std::array<std::uint32_t, kMaxLength + 1> next = first_;
    std::array<std::uint16_t, kMaxLength + 1> slot = offset_;
    for (std::size_t symbol = 0; symbol < Symbols; ++symbol) {
      const int length = lengths_[symbol];
      if (length == 0) continue;
      const std::uint32_t mine = next[length]++;
      sorted_[slot[length]++] = static_cast<std::uint16_t>(symbol);
      if (length > FastBits) continue;
      const std::uint32_t from = mine << (FastBits - length);
      const std::uint32_t to = (mine + 1) << (FastBits - length);
      for (std::uint32_t at = from; at < to; ++at) fast_[at] = static_cast<std::uint16_t>(symbol << 5 | length);
    }
    return true;
  }

  // The code of one symbol only, which takes no bits.
  void BuildSingle(std::uint16_t symbol) {
    lengths_.fill(0);
    fast_.fill(static_cast<std::uint16_t>(symbol << 5));
  }

  int Length(std::size_t symbol) const { return lengths_[symbol]; }

  std::uint16_t Decode(ArjBitReader& in) const {
    const std::uint32_t top = in.Peek(kMaxLength);
    const std::uint16_t entry = fast_[top >> (kMaxLength - FastBits)];
    if ((entry & 31) != kLonger) {
      in.Skip(entry & 31);
      return static_cast<std::uint16_t>(entry >> 5);
    }
    for (int length = FastBits + 1; length <= kMaxLength; ++length) {
      const std::uint32_t index = (top >> (kMaxLength - length)) - first_[length];
      if (index < count_[length]) {
        in.Skip(length);
        return sorted_[offset_[length] + index];
      }
    }
    return 0;  // not reached: Build takes only complete codes
  }

 private:
  // In fast_, a symbol (shifted by 5) and its code's length, or this mark
  // for the first bits of the longer codes. A complete code leaves no
  // other entry.
  static constexpr std::uint16_t kLonger = 31;
  static_assert(Symbols <= 2048 && FastBits <= kMaxLength);

  std::array<std::uint16_t, std::size_t{1} << FastBits> fast_{};
  std::array<std::uint8_t, Symbols> lengths_{};
  std::array<std::uint16_t, Symbols> sorted_{};  // by code length, then symbol
  std::array<std::uint16_t, kMaxLength + 1> count_{};
  std::array<std::uint32_t, kMaxLength + 1> first_{};   // the first code of each length
  std::array<std::uint16_t, kMaxLength + 1> offset_{};  // where its symbols start in sorted_
};

}  // namespace qbbs

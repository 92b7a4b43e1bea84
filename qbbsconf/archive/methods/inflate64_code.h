// A canonical prefix code of a Deflate64 block, read low bit first: built
// from each symbol's code length, as the block's header gives them, into
// tables of a fixed size.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "qbbsconf/archive/methods/low_bits_first.h"

namespace qbbs {

class Inflate64Code {
 public:
  static constexpr int MaxLength = 15;
  static constexpr int MaxSymbols = 288;
  // What Decode gives instead of a symbol.
  static constexpr int EndsEarly = -1;
  static constexpr int NotACode = -2;

  // Takes one length (0, unused, to 15) per symbol, at most MaxSymbols.
  // Gives the problem with them, or nullptr. A set of lengths that leaves
  // codes unused is a problem unless `mayLeaveOne` and it has no code at
  // all or a single code of one bit, as a block's distances may.
  const char* Build(std::span<const std::uint8_t> lengths, bool mayLeaveOne);
  // The next symbol, or EndsEarly or NotACode.
  int Decode(LowBitsFirst& in) const;

 private:
  // Codes of up to FastBits bits are found with one look-up; the longer ones
  // by walking the codes of each length in turn.
  static constexpr int FastBits = 10;
  int SlowDecode(LowBitsFirst& in, std::uint32_t bits, int available) const;

  // symbol << 4 | code length, for each FastBits bits that start with a
  // code that short; 0 for the rest.
  std::array<std::uint16_t, 1 << FastBits> fast_{};
  std::array<std::uint16_t, MaxLength + 1> counts_{};  // how many codes of each length
  std::array<std::uint16_t, MaxSymbols> symbols_{};    // the symbols in the order of their codes
  int used_ = 0;
};

}  // namespace qbbs

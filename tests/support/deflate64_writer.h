// Deflate64 streams written from their fields, bit by bit, for the decoder's
// tests: blocks of each kind, with codes and lengths as a test gives them,
// damaged ones too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qbbs::test {

// Writes fields low bit first, and prefix codes from their highest bit on.
class BitWriter {
 public:
  void Put(std::uint32_t value, int count);
  void PutCode(std::uint32_t code, int length);
  void PutByte(std::uint8_t byte) { Put(byte, 8); }
  // Leaves the rest of the byte zeros.
  void ToByte() { used_ = bytes_.size() * 8; }
  const std::vector<std::uint8_t>& Written() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

struct Code {
  std::uint32_t bits = 0;
  int length = 0;
};

// Canonical codes from code lengths (0: no code): shorter codes first, and
// within one length in the order of the symbols, each one more than the last.
std::vector<Code> CanonicalCodes(const std::vector<int>& lengths);
void PutSymbol(BitWriter& out, const std::vector<Code>& codes, int symbol);

// `count` lengths, 0 but for the (symbol, length) pairs given.
std::vector<int> Lengths(std::size_t count, const std::vector<std::pair<int, int>>& given);

void BlockHeader(BitWriter& out, bool last, int type);

// A stored block: its length and, unless `check` is given, its ones'
// complement, then the bytes.
void StoredBlock(BitWriter& out, bool last, const std::vector<std::uint8_t>& bytes, std::uint32_t check = 0);

// The fixed block's codes: literals/lengths 0-143 in 8 bits, 144-255 in 9,
// 256-279 in 7, 280-287 in 8; distances in 5 bits.
void FixedSymbol(BitWriter& out, int symbol);
void FixedDistance(BitWriter& out, int code);

// A copy in a fixed block: a length code with its extra bits, then a
// distance code with its own.
struct Copy {
  int lengthCode;
  std::uint32_t lengthExtra;
  int lengthExtraBits;
  int distanceCode;
  std::uint32_t distanceExtra;
  int distanceExtraBits;
};
void FixedCopy(BitWriter& out, const Copy& copy);

// A dynamic block's header. The code-length code gives symbols 0-12 four
// bits and 13-18 five, which is complete, unless `codeLengthLengths` gives
// theirs; each length is then sent as its own symbol unless `lengthSymbols`
// gives the symbols (with their extra bits) instead.
struct LengthSymbol {
  int symbol;
  std::uint32_t extra = 0;
  int extraBits = 0;
};
struct DynamicHeader {
  std::vector<int> literalLengths;
  std::vector<int> distanceLengths;
  std::vector<LengthSymbol> lengthSymbols;
  std::vector<int> codeLengthLengths;
};
void DynamicBlockHeader(BitWriter& out, bool last, const DynamicHeader& header);

}  // namespace qbbs::test

#include "tests/support/deflate64_writer.h"

namespace qbbs::test {

void BitWriter::Put(std::uint32_t value, int count) {
  for (int bit = 0; bit < count; ++bit) {
    if (used_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<std::uint8_t>(((value >> bit) & 1u) << (used_ % 8));
    ++used_;
  }
}

void BitWriter::PutCode(std::uint32_t code, int length) {
  for (int bit = length - 1; bit >= 0; --bit) Put((code >> bit) & 1u, 1);
}

std::vector<Code> CanonicalCodes(const std::vector<int>& lengths) {
  std::vector<int> counts(16, 0);
  for (int length : lengths) ++counts[static_cast<std::size_t>(length)];
  counts[0] = 0;
  std::vector<std::uint32_t> next(16, 0);
  std::uint32_t code = 0;
  for (std::size_t length = 1; length < 16; ++length) {
    code = (code + static_cast<std::uint32_t>(counts[length - 1])) << 1;
    next[length] = code;
  }
  std::vector<Code> codes(lengths.size());
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const int length = lengths[symbol];
    if (length != 0) codes[symbol] = {next[static_cast<std::size_t>(length)]++, length};
  }
  return codes;
}

void PutSymbol(BitWriter& out, const std::vector<Code>& codes, int symbol) {
  const Code& code = codes[static_cast<std::size_t>(symbol)];
  out.PutCode(code.bits, code.length);
}

std::vector<int> Lengths(std::size_t count, const std::vector<std::pair<int, int>>& given) {
  std::vector<int> lengths(count, 0);
  for (const auto& [symbol, length] : given) lengths[static_cast<std::size_t>(symbol)] = length;
  return lengths;
}

void BlockHeader(BitWriter& out, bool last, int type) {
  out.Put(last ? 1 : 0, 1);
  out.Put(static_cast<std::uint32_t>(type), 2);
}

void StoredBlock(BitWriter& out, bool last, const std::vector<std::uint8_t>& bytes, std::uint32_t check) {
  BlockHeader(out, last, 0);
  out.ToByte();
  const auto length = static_cast<std::uint32_t>(bytes.size());
  out.Put(length, 16);
  out.Put(check != 0 ? check : ~length & 0xffff, 16);
  for (std::uint8_t byte : bytes) out.PutByte(byte);
}

void FixedSymbol(BitWriter& out, int symbol) {
  const auto value = static_cast<std::uint32_t>(symbol);
  if (symbol < 144) return out.PutCode(0x30 + value, 8);
  if (symbol < 256) return out.PutCode(0x190 + value - 144, 9);
  if (symbol < 280) return out.PutCode(value - 256, 7);
  out.PutCode(0xc0 + value - 280, 8);
}

void FixedDistance(BitWriter& out, int code) { out.PutCode(static_cast<std::uint32_t>(code), 5); }

void FixedCopy(BitWriter& out, const Copy& copy) {
  FixedSymbol(out, copy.lengthCode);
  out.Put(copy.lengthExtra, copy.lengthExtraBits);
  FixedDistance(out, copy.distanceCode);
  out.Put(copy.distanceExtra, copy.distanceExtraBits);
}

void DynamicBlockHeader(BitWriter& out, bool last, const DynamicHeader& header) {
  // The order in which the code-length code's own lengths are sent.
  constexpr int Order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  BlockHeader(out, last, 2);
  out.Put(static_cast<std::uint32_t>(header.literalLengths.size() - 257), 5);
  out.Put(static_cast<std::uint32_t>(header.distanceLengths.size() - 1), 5);
  out.Put(19 - 4, 4);
  std::vector<int> codeLengthLengths = header.codeLengthLengths;
  if (codeLengthLengths.empty()) {
    for (int symbol = 0; symbol < 19; ++symbol) codeLengthLengths.push_back(symbol < 13 ? 4 : 5);
  }
  for (int symbol : Order) out.Put(static_cast<std::uint32_t>(codeLengthLengths[static_cast<std::size_t>(symbol)]), 3);
  const std::vector<Code> codes = CanonicalCodes(codeLengthLengths);
  std::vector<LengthSymbol> symbols = header.lengthSymbols;
  if (symbols.empty()) {
    for (int length : header.literalLengths) symbols.push_back({length});
    for (int length : header.distanceLengths) symbols.push_back({length});
  }
  for (const LengthSymbol& s : symbols) {
    PutSymbol(out, codes, s.symbol);
    out.Put(s.extra, s.extraBits);
  }
}

}  // namespace qbbs::test

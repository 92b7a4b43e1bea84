#include "qbbsconf/archive/methods/explode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qbbsconf/archive/methods/low_bits_first.h"

namespace qbbs {
namespace {

constexpr int kLongestCode = 16;
// Codes up to this long are found in one look-up; longer ones, rare, by
// walking their lengths.
constexpr int kFastBits = 10;
constexpr std::string_view kEndsEarly = "the packed bytes end early";

// One Shannon-Fano tree. PKZIP gives the longest codes the lowest numbers
// and sends each code's highest bit first; read with every bit inverted,
// they are the canonical codes of the same lengths (shorter codes first,
// lower values first within a length), which is how they are looked up.
class ShannonFanoTree {
 public:
  // Reads the bit lengths of the tree's `values` codes (64 or 256): a byte
  // telling how many bytes follow, less one, then bytes each holding a bit
  // length less one (low four bits) and how many values in a row have it,
  // less one (high four bits). Empty, or the problem.
  std::string Read(LowBitsFirst& in, int values);
  // The next coded value; -1 when the packed bytes end first.
  int Decode(LowBitsFirst& in) const;

 private:
  std::string Build(int values);

  std::array<std::uint8_t, 256> lengths_{};
  std::array<std::uint16_t, kLongestCode + 1> counts_{};  // how many codes have each length
  std::array<std::uint8_t, 256> byCode_{};                // the values in the order of their codes
  // For the next kFastBits bits, inverted: the value << 5 | the code's
  // length, or 0 when the code is longer.
  std::array<std::uint16_t, 1 << kFastBits> fast_{};
};

std::string ShannonFanoTree::Read(LowBitsFirst& in, int values) {
  std::uint32_t byte = 0;
  if (!in.Read(8, byte)) return std::string(kEndsEarly);
  const std::uint32_t entries = byte + 1;
  int given = 0;
  for (std::uint32_t entry = 0; entry < entries; ++entry) {
    if (!in.Read(8, byte)) return std::string(kEndsEarly);
    const int run = static_cast<int>(byte >> 4) + 1;
    if (given + run > values) return "a tree gives more bit lengths than it has values";
    std::fill_n(lengths_.begin() + given, run, static_cast<std::uint8_t>((byte & 0x0f) + 1));
    given += run;
  }
  if (given < values) return "a tree gives fewer bit lengths than it has values";
  return Build(values);
}

std::string ShannonFanoTree::Build(int values) {
  counts_.fill(0);
  for (int value = 0; value < values; ++value) ++counts_[lengths_[value]];
  // Every value has a code, so the codes must fill the tree exactly.
  std::int32_t unused = 1;
  for (int length = 1; length <= kLongestCode; ++length) {
    unused = unused * 2 - counts_[length];
    if (unused < 0) return "a tree has more codes than its bit lengths allow";
  }
  if (unused != 0) return "a tree leaves codes unused";

  std::array<std::uint16_t, kLongestCode + 1> next{};
  for (int length = 1; length < kLongestCode; ++length) next[length + 1] = next[length] + counts_[length];
  for (int value = 0; value < values; ++value) byCode_[next[lengths_[value]]++] = static_cast<std::uint8_t>(value);

  fast_.fill(0);
  std::uint32_t code = 0;
  int index = 0;
  for (int length = 1; length <= kFastBits; ++length, code <<= 1) {
    for (int n = 0; n < counts_[length]; ++n, ++code, ++index) {
      // The code's first bit is the lowest of the bits looked up.
      std::uint32_t reversed = 0;
      for (int bit = 0; bit < length; ++bit) reversed |= ((code >> bit) & 1) << (length - 1 - bit);
      const auto entry = static_cast<std::uint16_t>(byCode_[index] << 5 | length);
      for (std::uint32_t slot = reversed; slot < fast_.size(); slot += std::uint32_t{1} << length) fast_[slot] = entry;
    }
  }
  return {};
}

int ShannonFanoTree::Decode(LowBitsFirst& in) const {
  int available = 0;
  const std::uint32_t bits = ~in.Peek(kLongestCode, available);
  const std::uint16_t entry = fast_[bits & (fast_.size() - 1)];
  if (entry != 0) {
    const int length = entry & 0x1f;
    if (length > available) return -1;
    in.Skip(length);
    return entry >> 5;
  }
  std::int32_t code = 0;
  std::int32_t first = 0;  // the first code of this length
  int index = 0;           // its place in byCode_
  for (int length = 1; length <= kLongestCode; ++length) {
    code |= static_cast<std::int32_t>((bits >> (length - 1)) & 1);
    const std::int32_t count = counts_[length];
    if (code - first < count) {
      if (length > available) return -1;
      in.Skip(length);
      return byCode_[index + code - first];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;  // not reached: Build accepts only trees that leave no code unused
}

// The most bytes a stream of `packedBytes` can give: a match of the most
// bytes, 321, takes at least 17 bits (the flag, six low distance bits, a
// distance and a length code of at least one bit each, the length's extra
// byte), so no bit gives more than 19 bytes.
std::uint64_t MostBytesFrom(std::size_t packedBytes) { return std::uint64_t{packedBytes} * 8 * 19; }

}  // namespace

Unpacked Explode(std::span<const std::uint8_t> packed, std::size_t size, bool bigWindow, bool literalTree) {
  // Found before any room is taken for the bytes.
  if (std::uint64_t{size} > MostBytesFrom(packed.size())) return NotUnpacked(std::string(kEndsEarly));
  LowBitsFirst in(packed);
  ShannonFanoTree literals;
  ShannonFanoTree lengths;
  ShannonFanoTree distances;
  std::string problem = literalTree ? literals.Read(in, 256) : std::string();
  if (problem.empty()) problem = lengths.Read(in, 64);
  if (problem.empty()) problem = distances.Read(in, 64);
  if (!problem.empty()) return NotUnpacked(problem);

  const int lowDistanceBits = bigWindow ? 7 : 6;
  const std::size_t shortestMatch = literalTree ? 3 : 2;
  Unpacked result;
  result.bytes.resize(size);
  std::uint8_t* const out = result.bytes.data();
  std::size_t at = 0;
  while (at < size) {
    std::uint32_t isLiteral = 0;
    if (!in.Read(1, isLiteral)) return NotUnpacked(std::string(kEndsEarly));
    if (isLiteral != 0) {
      std::uint32_t literal = 0;
      if (literalTree) {
        const int value = literals.Decode(in);
        if (value < 0) return NotUnpacked(std::string(kEndsEarly));
        literal = static_cast<std::uint32_t>(value);
      } else if (!in.Read(8, literal)) {
        return NotUnpacked(std::string(kEndsEarly));
      }
      out[at++] = static_cast<std::uint8_t>(literal);
      continue;
    }
    std::uint32_t lowDistance = 0;
    if (!in.Read(lowDistanceBits, lowDistance)) return NotUnpacked(std::string(kEndsEarly));
    const int highDistance = distances.Decode(in);
    const int lengthCode = highDistance < 0 ? -1 : lengths.Decode(in);
    if (lengthCode < 0) return NotUnpacked(std::string(kEndsEarly));
    std::size_t length = static_cast<std::size_t>(lengthCode) + shortestMatch;
    if (lengthCode == 63) {
      std::uint32_t extra = 0;
      if (!in.Read(8, extra)) return NotUnpacked(std::string(kEndsEarly));
      length += extra;
    }
    if (length > size - at) return NotUnpacked("a match runs past the declared size");
    const std::size_t distance = (static_cast<std::size_t>(highDistance) << lowDistanceBits | lowDistance) + 1;
    const std::size_t end = at + length;
    if (distance > at) {
      // Before the first byte the window holds zeros.
      const std::size_t zeros = std::min(distance - at, length);
      std::fill_n(out + at, zeros, std::uint8_t{0});
      at += zeros;
    }
    for (; at < end; ++at) out[at] = out[at - distance];
  }
  // PKZIP ends the stream with the last code's byte: whole bytes past it
  // mean the declared size is short.
  if (in.BytesLeft() > 0) return NotUnpacked("packed bytes are left past the declared size");
  return result;
}

}  // namespace qbbs

#include "qbbsconf/archive/methods/inflate64.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "qbbsconf/archive/methods/inflate64_code.h"
#include "qbbsconf/archive/methods/low_bits_first.h"

namespace qbbs {
namespace {

constexpr const char* EndsEarly = "the packed bytes end early";
constexpr const char* TooFew = "the packed bytes are too few for the member's size";
constexpr const char* PastSize = "the output would pass the member's size";

// Length codes 257 to 285: the first length of each and its extra bits.
constexpr std::array<std::uint16_t, 29> LengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<std::uint8_t, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Distance codes 0 to 31.
constexpr std::array<std::uint16_t, 32> DistanceBase = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129,   193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<std::uint8_t, 32> DistanceExtra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which a dynamic block gives the lengths of its code-length code.
constexpr std::array<std::uint8_t, 19> CodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr int LiteralCodes = 286;  // 0-255 bytes, 256 end of block, 257-285 lengths
constexpr int EndOfBlock = 256;

const char* DecodeProblem(int symbol) {
  return symbol == Inflate64Code::EndsEarly ? EndsEarly : "a code that is not in the table";
}

class Inflater {
 public:
  Inflater(std::span<const std::uint8_t> packed, std::size_t size) : packed_(packed), in_(packed), out_(size) {}

  const char* Run();
  std::vector<std::uint8_t>& Bytes() { return out_; }

 private:
  const char* Stored();
  const char* Fixed();
  const char* Dynamic();
  const char* ReadLengths(std::span<std::uint8_t> lengths);
  const char* Codes();

  std::span<const std::uint8_t> packed_;
  LowBitsFirst in_;
  std::vector<std::uint8_t> out_;  // also the window the distances reach back into
  std::size_t at_ = 0;
  Inflate64Code literals_;
  Inflate64Code distances_;
  Inflate64Code codeLengths_;
};

const char* Inflater::Run() {
  for (bool last = false; !last;) {
    std::uint32_t header = 0;
    if (!in_.Read(3, header)) return EndsEarly;
    last = (header & 1) != 0;
    const char* problem = nullptr;
    switch (header >> 1) {
      case 0:
        problem = Stored();
        break;
      case 1:
        problem = Fixed();
        break;
      case 2:
        problem = Dynamic();
        break;
      default:
        return "a block of the reserved type 3";
    }
    if (problem != nullptr) return problem;
  }
  return at_ == out_.size() ? nullptr : "the stream ends short of the member's size";
}

// From the next byte on: the length, its ones' complement, then the bytes.
const char* Inflater::Stored() {
  in_.ToByte();
  std::uint32_t length = 0;
  std::uint32_t check = 0;
  if (!in_.Read(16, length) || !in_.Read(16, check)) return EndsEarly;
  if ((length ^ check) != 0xffff) return "a stored block whose length check fails";
  const std::size_t from = packed_.size() - in_.BytesLeft();
  if (in_.BytesLeft() < length) return EndsEarly;
  if (length > out_.size() - at_) return PastSize;
  if (length != 0) std::memcpy(out_.data() + at_, packed_.data() + from, length);
  at_ += length;
  in_ = LowBitsFirst(packed_.subspan(from + length));
  return nullptr;
}

const char* Inflater::Fixed() {
  std::array<std::uint8_t, Inflate64Code::MaxSymbols> lengths{};
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
  }
  literals_.Build(lengths, false);
  std::array<std::uint8_t, 32> distanceLengths{};
  distanceLengths.fill(5);
  distances_.Build(distanceLengths, false);
  return Codes();
}

const char* Inflater::Dynamic() {
  std::uint32_t literalCount = 0;
  std::uint32_t distanceCount = 0;
  std::uint32_t codeLengthCount = 0;
  if (!in_.Read(5, literalCount) || !in_.Read(5, distanceCount) || !in_.Read(4, codeLengthCount)) return EndsEarly;
  literalCount += 257;
  distanceCount += 1;
  codeLengthCount += 4;
  if (literalCount > LiteralCodes) return "more length codes than there are";

  std::array<std::uint8_t, CodeLengthOrder.size()> codeLengthLengths{};
  for (std::uint32_t i = 0; i < codeLengthCount; ++i) {
    std::uint32_t length = 0;
    if (!in_.Read(3, length)) return EndsEarly;
    codeLengthLengths[CodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
  }
  if (const char* problem = codeLengths_.Build(codeLengthLengths, false)) return problem;

  // The literal and the distance lengths are one sequence: a repeat may run
  // on from one into the other.
  std::array<std::uint8_t, LiteralCodes + 32> lengths{};
  const std::span<std::uint8_t> all(lengths.data(), literalCount + distanceCount);
  if (const char* problem = ReadLengths(all)) return problem;
  if (lengths[EndOfBlock] == 0) return "a block with no end-of-block code";
  if (const char* problem = literals_.Build(all.first(literalCount), false)) return problem;
  if (const char* problem = distances_.Build(all.subspan(literalCount), true)) return problem;
  return Codes();
}

// Codes 0-15 are lengths; 16 repeats the last length 3-6 times, 17 and 18
// give 3-10 and 11-138 unused symbols.
const char* Inflater::ReadLengths(std::span<std::uint8_t> lengths) {
  for (std::size_t at = 0; at < lengths.size();) {
    const int symbol = codeLengths_.Decode(in_);
    if (symbol < 0) return DecodeProblem(symbol);
    if (symbol < 16) {
      lengths[at++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint32_t extra = 0;
    const int extraBits = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
    if (!in_.Read(extraBits, extra)) return EndsEarly;
    const std::size_t count = extra + (symbol == 18 ? 11 : 3);
    if (symbol == 16 && at == 0) return "a repeat with no length before it";
    if (count > lengths.size() - at) return "a repeat past the last code length";
    const std::uint8_t length = symbol == 16 ? lengths[at - 1] : 0;
    for (std::size_t i = 0; i < count; ++i) lengths[at++] = length;
  }
  return nullptr;
}

// A block's bytes and copies, up to its end-of-block code.
const char* Inflater::Codes() {
  std::uint8_t* const out = out_.data();
  const std::size_t size = out_.size();
  for (;;) {
    int symbol = literals_.Decode(in_);
    if (symbol < 0) return DecodeProblem(symbol);
    if (symbol < EndOfBlock) {
      if (at_ == size) return PastSize;
      out[at_++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    if (symbol == EndOfBlock) return nullptr;
    symbol -= EndOfBlock + 1;
    if (symbol >= static_cast<int>(LengthBase.size())) return "a length code past the table";
    std::uint32_t extra = 0;
    if (!in_.Read(LengthExtra[symbol], extra)) return EndsEarly;
    const std::size_t length = LengthBase[symbol] + extra;

    const int code = distances_.Decode(in_);
    if (code < 0) return DecodeProblem(code);
    if (!in_.Read(DistanceExtra[code], extra)) return EndsEarly;
    const std::size_t distance = DistanceBase[code] + extra;
    if (distance > at_) return "a distance before the start of the member";
    if (length > size - at_) return PastSize;

    std::uint8_t* to = out + at_;
    const std::uint8_t* from = to - distance;
    at_ += length;
    if (distance >= length) {
      std::memcpy(to, from, length);
    } else {
      // The copy overlaps what it writes: a run.
      for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
    }
  }
}

}  // namespace

Unpacked Inflate64(std::span<const std::uint8_t> packed, std::size_t size) {
  // Nothing gives more bytes per bit than a copy of 65538 bytes in 18 bits
  // (a length code and a distance code of one bit each, 16 extra bits): a
  // member larger than its packed bytes could give is refused before room
  // is made for it.
  constexpr std::size_t MostBytesPerPackedByte = 65538 * 8 / 18;
  if (size / MostBytesPerPackedByte > packed.size()) return NotUnpacked(TooFew);
  Inflater inflater(packed, size);
  if (const char* problem = inflater.Run()) return NotUnpacked(problem);
  return {std::move(inflater.Bytes()), {}};
}

}  // namespace qbbs

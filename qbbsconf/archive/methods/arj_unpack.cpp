#include "qbbsconf/archive/methods/arj_unpack.h"

#include <algorithm>
#include <array>
#include <bit>

#include "qbbsconf/archive/methods/arj_bit_reader.h"
#include "qbbsconf/archive/methods/arj_code_table.h"
#include "qbbsconf/archive/methods/arj_output.h"

namespace qbbs {
namespace {

constexpr char kEndsEarly[] = "the packed bytes end early";
constexpr char kPastSize[] = "the unpacked bytes would pass the declared size";
constexpr char kBeforeFirst[] = "a match reaches before the first byte";
constexpr char kPastWindow[] = "a match reaches past the window";

// Matches are at least this long; a literal/length symbol past the 256
// literals is a match length less this.
constexpr std::size_t kMinMatch = 3;

// Checks a match against what has been given and what is left; empty when
// it fits.
const char* MatchProblem(const ArjOutput& out, std::size_t distance, std::size_t length) {
  if (distance > kArjWindowSize) return kPastWindow;
  if (distance > out.Given()) return kBeforeFirst;
  if (length > out.Left()) return kPastSize;
  return nullptr;
}

// Methods 1 to 3. Each block starts with the number of its codes (16 bits)
// and three code tables: the code lengths' code, then the lengths of the
// literal/length code (in that code), then the lengths of the distance
// code. A distance symbol d above 0 is followed by d - 1 bits.
class HuffmanDecoder {
 public:
  static constexpr std::size_t kLiteralSymbols = 256 + 256 - kMinMatch + 1;  // lengths 3 to 256
  static constexpr std::size_t kLengthSymbols = 19;
  static constexpr std::size_t kDistanceSymbols = 17;

  explicit HuffmanDecoder(std::span<const std::uint8_t> packed) : in_(packed) {}

  const char* Decode(ArjOutput& out) {
    std::size_t blockLeft = 0;
    while (out.Wanting()) {
      if (blockLeft == 0) {
        // The count is 16 bits and a block is never empty: 0 stands for 65536.
        blockLeft = in_.Read(16);
        if (blockLeft == 0) blockLeft = 1 << 16;
        if (const char* problem = ReadTables()) return problem;
        if (in_.PastTheEnd()) return kEndsEarly;
      }
      --blockLeft;
      const std::uint16_t symbol = literals_.Decode(in_);
      if (symbol < 256) {
        out.Literal(static_cast<std::uint8_t>(symbol));
      } else {
        const std::size_t length = symbol - 256 + kMinMatch;
        const std::size_t distance = ReadDistance();
        if (const char* problem = MatchProblem(out, distance, length)) return problem;
        out.Match(distance, length);
      }
      if (in_.PastTheEnd()) return kEndsEarly;
    }
    return nullptr;
  }

 private:
  // The lengths of the code lengths' code (`countBits` for how many; after
  // the third, 2 bits of how many more are 0 when `withSkip`) or of the
  // distance code. A length is 3 bits, 7 followed by one more for each 1
  // bit up to a 0 bit.
  template <std::size_t Symbols>
  const char* ReadShortLengths(ArjCodeTable<Symbols, 8>& code, int countBits, bool withSkip) {
    const std::size_t count = in_.Read(countBits);
    if (count == 0) {
      const std::size_t only = in_.Read(countBits);
      if (only >= Symbols) return "a code of one symbol past the alphabet";
      code.BuildSingle(static_cast<std::uint16_t>(only));
      return nullptr;
    }
    if (count > Symbols) return "a code table longer than its alphabet";
    std::array<std::uint8_t, Symbols> lengths{};
    std::size_t at = 0;
    while (at < count) {
      std::uint32_t length = in_.Peek(3);
      if (length < 7) {
        in_.Skip(3);
      } else {
        // The ones after the first three bits, up to the 0 that ends them.
        const std::uint32_t after = in_.Peek(16) << 3 & 0xFFFF;
        const int ones = std::countl_one(static_cast<std::uint16_t>(after));
        if (ones > ArjCodeTable<Symbols, 8>::kMaxLength - 7) return "a code length past 16";
        length += ones;
        in_.Skip(3 + ones + 1);
      }
      lengths[at++] = static_cast<std::uint8_t>(length);
      if (withSkip && at == 3) {
        const std::size_t zeros = in_.Read(2);
        if (at + zeros > Symbols) return "a run of unused codes past the end of the table";
        at += zeros;  // already 0
      }
    }
    if (!code.Build(lengths)) return "a code table that is not a complete code";
    return nullptr;
  }

  // The literal/length code's lengths, each a symbol of the code lengths'
  // code: 0 for one unused symbol, 1 for 3 to 18 (4 bits), 2 for 20 to 531
  // (9 bits), n above 2 for length n - 2.
  const char* ReadLiteralLengths() {
    const std::size_t count = in_.Read(9);
    if (count == 0) {
      const std::size_t only = in_.Read(9);
      if (only >= kLiteralSymbols) return "a code of one symbol past the alphabet";
      literals_.BuildSingle(static_cast<std::uint16_t>(only));
      return nullptr;
    }
    if (count > kLiteralSymbols) return "a code table longer than its alphabet";
    std::array<std::uint8_t, kLiteralSymbols> lengths{};
    std::size_t at = 0;
    while (at < count) {
      const std::uint16_t symbol = lengthCode_.Decode(in_);
      if (symbol > 2) {
        lengths[at++] = static_cast<std::uint8_t>(symbol - 2);
        continue;
      }
      const std::size_t zeros = symbol == 0 ? 1 : symbol == 1 ? in_.Read(4) + 3 : in_.Read(9) + 20;
      if (at + zeros > kLiteralSymbols) return "a run of unused codes past the end of the table";
      at += zeros;
      if (in_.PastTheEnd()) return kEndsEarly;
    }
    if (!literals_.Build(lengths)) return "a code table that is not a complete code";
    return nullptr;
  }

  const char* ReadTables() {
    if (const char* problem = ReadShortLengths(lengthCode_, 5, true)) return problem;
    if (const char* problem = ReadLiteralLengths()) return problem;
    return ReadShortLengths(distances_, 5, false);
  }

  std::size_t ReadDistance() {
    const std::uint16_t symbol = distances_.Decode(in_);
    if (symbol == 0) return 1;
    return (std::size_t{1} << (symbol - 1)) + in_.Read(symbol - 1) + 1;
  }

  ArjBitReader in_;
  ArjCodeTable<kLengthSymbols, 8> lengthCode_;
  ArjCodeTable<kLiteralSymbols, 12> literals_;
  ArjCodeTable<kDistanceSymbols, 8> distances_;
};

// Method 4's numbers: up to `most` 1 bits, each adding the next power of
// two from 2^`fromBits`, ended by a 0 bit unless there are `most`; then as
// many bits as the powers reached.
std::size_t ReadStepped(ArjBitReader& in, int fromBits, int most) {
  const int ones = std::min(std::countl_one(static_cast<std::uint16_t>(in.Peek(16))), most);
  in.Skip(ones < most ? ones + 1 : ones);
  const std::size_t base = ((std::size_t{1} << ones) - 1) << fromBits;
  return base + in.Read(fromBits + ones);
}

// Each item is a length number (from 1 bit up to 7 ones, then bits):
// 0 for a literal, its 8 bits next, n for a match of n + 2 bytes whose
// distance less one follows (from 9 bits up to 4 ones, then bits).
const char* DecodeFastest(ArjBitReader& in, ArjOutput& out) {
  while (out.Wanting()) {
    const std::size_t lengthNumber = ReadStepped(in, 0, 7);
    if (lengthNumber == 0) {
      out.Literal(static_cast<std::uint8_t>(in.Read(8)));
    } else {
      const std::size_t length = lengthNumber + kMinMatch - 1;
      const std::size_t distance = ReadStepped(in, 9, 4) + 1;
      if (const char* problem = MatchProblem(out, distance, length)) return problem;
      out.Match(distance, length);
    }
    if (in.PastTheEnd()) return kEndsEarly;
  }
  return nullptr;
}

Unpacked Finish(ArjOutput& out, const char* problem) {
  if (problem) return NotUnpacked(problem);
  return {out.Take(), {}};
}

}  // namespace

Unpacked UnArjStored(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  if (packed.size() < size) return NotUnpacked(kEndsEarly);
  if (packed.size() > size) return NotUnpacked("the stored bytes are more than the declared size");
  const std::span<const std::uint8_t> given = packed.first(std::min(size, wanted));
  return {{given.begin(), given.end()}, {}};
}

Unpacked UnArjHuffman(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  ArjOutput out(size, packed.size(), wanted);
  HuffmanDecoder decoder(packed);
  return Finish(out, decoder.Decode(out));
}

Unpacked UnArjFastest(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  ArjOutput out(size, packed.size(), wanted);
  ArjBitReader in(packed);
  return Finish(out, DecodeFastest(in, out));
}

}  // namespace qbbs

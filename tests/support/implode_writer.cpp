#include "tests/support/implode_writer.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <queue>
#include <stdexcept>
#include <utility>

namespace qbbs::test {
namespace {

struct Token {
  bool literal = true;
  std::uint8_t byte = 0;
  std::size_t length = 0;
  std::size_t distance = 0;
};

// The byte `back` places before `at`; zeros before the first byte.
std::uint8_t ByteBefore(std::span<const std::uint8_t> data, std::size_t at, std::size_t back) {
  return back > at ? 0 : data[at - back];
}

std::size_t MatchLength(std::span<const std::uint8_t> data, std::size_t at, std::size_t distance, std::size_t longest) {
  std::size_t length = 0;
  while (length < longest && at + length < data.size() &&
         ByteBefore(data, at + length, distance) == data[at + length]) {
    ++length;
  }
  return length;
}

// Greedy matching: at each place the longest match among the last places
// the next two bytes were seen, and the match that starts a whole window
// back, which may reach before the first byte.
std::vector<Token> Tokens(std::span<const std::uint8_t> data, const ImplodeOptions& options) {
  const std::size_t window = options.bigWindow ? 8192 : 4096;
  const std::size_t shortest = options.literalTree ? 3 : 2;
  const std::size_t longest = shortest + 63 + 255;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  constexpr int kChainDepth = 64;
  std::vector<std::size_t> head(1 << 16, kNone);
  std::vector<std::size_t> previous(data.size(), kNone);
  auto insert = [&](std::size_t at) {
    if (at + 1 >= data.size()) return;
    const std::size_t key = data[at] | data[at + 1] << 8;
    previous[at] = head[key];
    head[key] = at;
  };
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t bestLength = 0;
    std::size_t bestDistance = 0;
    if (at + 1 < data.size()) {
      std::size_t candidate = head[data[at] | data[at + 1] << 8];
      for (int depth = 0; candidate != kNone && at - candidate <= window && depth < kChainDepth; ++depth) {
        const std::size_t length = MatchLength(data, at, at - candidate, longest);
        if (length > bestLength) {
          bestLength = length;
          bestDistance = at - candidate;
        }
        candidate = previous[candidate];
      }
    }
    if (at < window) {
      const std::size_t length = MatchLength(data, at, window, longest);
      if (length > bestLength) {
        bestLength = length;
        bestDistance = window;
      }
    }
    if (bestLength >= shortest) {
      tokens.push_back({false, 0, bestLength, bestDistance});
      for (std::size_t end = at + bestLength; at < end; ++at) insert(at);
    } else {
      tokens.push_back({true, data[at], 0, 0});
      insert(at++);
    }
  }
  return tokens;
}

// Huffman bit lengths for `counts` (each at least 1), none past 16: while
// some code is longer, the counts are flattened and the tree built again.
std::vector<std::uint8_t> LengthsFromCounts(std::vector<std::uint64_t> counts) {
  for (;;) {
    const std::size_t leaves = counts.size();
    std::vector<std::size_t> parent(2 * leaves, 0);
    using Node = std::pair<std::uint64_t, std::size_t>;
    std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
    for (std::size_t leaf = 0; leaf < leaves; ++leaf) queue.push({counts[leaf], leaf});
    std::size_t next = leaves;
    while (queue.size() > 1) {
      const Node a = queue.top();
      queue.pop();
      const Node b = queue.top();
      queue.pop();
      parent[a.second] = parent[b.second] = next;
      queue.push({a.first + b.first, next++});
    }
    const std::size_t root = next - 1;
    std::vector<std::uint8_t> lengths(leaves);
    bool fits = true;
    for (std::size_t leaf = 0; leaf < leaves; ++leaf) {
      int depth = 0;
      for (std::size_t node = leaf; node != root; node = parent[node]) ++depth;
      lengths[leaf] = static_cast<std::uint8_t>(depth);
      fits = fits && depth <= 16;
    }
    if (fits) return lengths;
    for (auto& count : counts) count = count / 2 + 1;
  }
}

struct Code {
  std::uint16_t bits = 0;  // the code in the top `length` bits
  int length = 0;
};

// PKWARE's construction: the values sorted by bit length (keeping their
// order within a length), then numbered from the last, the numbers growing
// by 1 << (16 - length).
std::vector<Code> ShannonFanoCodes(const std::vector<std::uint8_t>& lengths) {
  std::vector<std::size_t> sorted(lengths.size());
  std::iota(sorted.begin(), sorted.end(), 0);
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
  std::vector<Code> codes(lengths.size());
  std::uint32_t code = 0;
  std::uint32_t increment = 0;
  int lastLength = 0;
  for (std::size_t i = sorted.size(); i-- > 0;) {
    code += increment;
    const int length = lengths[sorted[i]];
    if (length != lastLength) {
      lastLength = length;
      increment = std::uint32_t{1} << (16 - length);
    }
    codes[sorted[i]] = {static_cast<std::uint16_t>(code), length};
  }
  return codes;
}

class BitWriter {
 public:
  void Bits(std::uint32_t value, int count) {
    for (int bit = 0; bit < count; ++bit) One((value >> bit) & 1);
  }
  // A code, its highest bit first.
  void Put(const Code& code) {
    for (int bit = 15; bit > 15 - code.length; --bit) One((code.bits >> bit) & 1);
  }
  std::vector<std::uint8_t> Finish() {
    if (held_ > 0) bytes_.push_back(static_cast<std::uint8_t>(pending_));
    return std::move(bytes_);
  }

 private:
  void One(std::uint32_t bit) {
    pending_ |= bit << held_;
    if (++held_ == 8) {
      bytes_.push_back(static_cast<std::uint8_t>(pending_));
      pending_ = 0;
      held_ = 0;
    }
  }
  std::vector<std::uint8_t> bytes_;
  std::uint32_t pending_ = 0;
  int held_ = 0;
};

std::vector<std::uint8_t> Chosen(const std::vector<std::uint8_t>& given, const std::vector<std::uint64_t>& counts) {
  if (given.empty()) return LengthsFromCounts(counts);
  if (given.size() != counts.size()) throw std::invalid_argument("bit lengths for a tree of another size");
  return given;
}

}  // namespace

std::uint16_t ImplodeFlags(const ImplodeOptions& options) {
  return static_cast<std::uint16_t>((options.bigWindow ? 2 : 0) | (options.literalTree ? 4 : 0));
}

std::vector<std::uint8_t> TreeDescription(std::span<const std::uint8_t> lengths) {
  std::vector<std::uint8_t> description{0};
  for (std::size_t at = 0; at < lengths.size();) {
    std::size_t run = 1;
    while (run < 16 && at + run < lengths.size() && lengths[at + run] == lengths[at]) ++run;
    description.push_back(static_cast<std::uint8_t>((run - 1) << 4 | (lengths[at] - 1)));
    at += run;
  }
  description[0] = static_cast<std::uint8_t>(description.size() - 2);
  return description;
}

std::vector<std::uint8_t> LadderLengths(int values) {
  // One code of each length from 1 up, then the rest of the tree filled
  // by codes of 10, 15 and 16 bits (64 values) or of 15 and 16 (256).
  std::vector<std::uint8_t> lengths;
  const auto add = [&](int count, int length) {
    lengths.insert(lengths.end(), count, static_cast<std::uint8_t>(length));
  };
  if (values == 64) {
    for (int length = 1; length <= 6; ++length) add(1, length);
    add(15, 10);
    add(21, 15);
    add(22, 16);
  } else {
    for (int length = 1; length <= 8; ++length) add(1, length);
    add(8, 15);
    add(240, 16);
  }
  return lengths;
}

std::vector<std::uint8_t> Implode(std::span<const std::uint8_t> data, const ImplodeOptions& options,
                                  ImplodeStats* stats) {
  const std::vector<Token> tokens = Tokens(data, options);
  if (stats != nullptr) {
    *stats = {};
    std::size_t at = 0;
    for (const Token& token : tokens) {
      if (token.literal) {
        ++stats->literals;
        ++at;
        continue;
      }
      ++stats->matches;
      stats->longestMatch = std::max(stats->longestMatch, token.length);
      stats->longestDistance = std::max(stats->longestDistance, token.distance);
      stats->matchesBeforeStart += token.distance > at;
      at += token.length;
    }
  }
  const int lowBits = options.bigWindow ? 7 : 6;
  const std::size_t shortest = options.literalTree ? 3 : 2;
  std::vector<std::uint64_t> literalCounts(256, 1);
  std::vector<std::uint64_t> lengthCounts(64, 1);
  std::vector<std::uint64_t> distanceCounts(64, 1);
  for (const Token& token : tokens) {
    if (token.literal) {
      ++literalCounts[token.byte];
    } else {
      ++lengthCounts[std::min<std::size_t>(token.length - shortest, 63)];
      ++distanceCounts[(token.distance - 1) >> lowBits];
    }
  }
  std::vector<std::uint8_t> out;
  std::vector<Code> literalCodes;
  if (options.literalTree) {
    const std::vector<std::uint8_t> lengths = Chosen(options.literalLengths, literalCounts);
    const std::vector<std::uint8_t> tree = TreeDescription(lengths);
    out.insert(out.end(), tree.begin(), tree.end());
    literalCodes = ShannonFanoCodes(lengths);
  }
  const std::vector<std::uint8_t> lengthLengths = Chosen(options.lengthLengths, lengthCounts);
  const std::vector<std::uint8_t> distanceLengths = Chosen(options.distanceLengths, distanceCounts);
  for (const auto* lengths : {&lengthLengths, &distanceLengths}) {
    const std::vector<std::uint8_t> tree = TreeDescription(*lengths);
    out.insert(out.end(), tree.begin(), tree.end());
  }
  const std::vector<Code> lengthCodes = ShannonFanoCodes(lengthLengths);
  const std::vector<Code> distanceCodes = ShannonFanoCodes(distanceLengths);

  BitWriter bits;
  for (const Token& token : tokens) {
    if (token.literal) {
      bits.Bits(1, 1);
      if (options.literalTree) {
        bits.Put(literalCodes[token.byte]);
      } else {
        bits.Bits(token.byte, 8);
      }
      continue;
    }
    bits.Bits(0, 1);
    const std::size_t distance = token.distance - 1;
    bits.Bits(static_cast<std::uint32_t>(distance & ((1u << lowBits) - 1)), lowBits);
    bits.Put(distanceCodes[distance >> lowBits]);
    const std::size_t length = token.length - shortest;
    bits.Put(lengthCodes[std::min<std::size_t>(length, 63)]);
    if (length >= 63) bits.Bits(static_cast<std::uint32_t>(length - 63), 8);
  }
  const std::vector<std::uint8_t> stream = bits.Finish();
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

}  // namespace qbbs::test

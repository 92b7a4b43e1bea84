#include "tests/support/shrink_encoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace qbbs::test {
namespace {

constexpr std::uint16_t Control = 256;
constexpr std::uint16_t FirstString = 257;
constexpr std::size_t TableSize = 8192;

class Encoder {
 public:
  explicit Encoder(Shrunk& out) : out_(out) {}

  // The code of `prefix`'s string followed by `next`, or 0 when the table
  // has none (no string's code is 0).
  std::uint16_t Find(std::uint16_t prefix, std::uint8_t next) const {
    const auto found = codes_.find(Key(prefix, next));
    return found == codes_.end() ? 0 : found->second;
  }

  void Emit(std::uint16_t code) {
    while (code >= (1u << codeSize_)) {
      Put(Control);
      Put(1);
      ++codeSize_;
      ++out_.codeSizeIncreases;
      out_.largestCodeSize = codeSize_;
    }
    for (std::uint16_t link = code, steps = 0; link >= FirstString && steps < TableSize;
         link = prefix_[link], ++steps) {
      if (prefixGiven_[link] != given_[prefix_[link]]) {
        ++out_.stringsThroughReusedCodes;
        break;
      }
    }
    Put(code);
  }

  // After `emitted` went out and `next` turned out not to extend it: the
  // table learns the two, as the decoder will on its next code. A full table
  // is cleared first, which may free `emitted` itself: the string added then
  // ends in a free code, and spells whatever that code is given next.
  void Learn(std::uint16_t emitted, std::uint8_t next) {
    if (nextFree_ == TableSize) {
      Put(Control);
      Put(2);
      ++out_.partialClears;
      ClearLeaves();
    }
    if (nextFree_ == emitted) throw std::logic_error("the string added would end in its own code");
    prefix_[nextFree_] = emitted;
    last_[nextFree_] = next;
    inUse_[nextFree_] = true;
    ++children_[emitted];
    ++given_[nextFree_];
    prefixGiven_[nextFree_] = given_[emitted];
    codes_[Key(emitted, next)] = static_cast<std::uint16_t>(nextFree_);
    FindFree(nextFree_ + 1);
  }

  void Finish() {
    if (held_ > 0) out_.packed.push_back(static_cast<std::uint8_t>(bits_));
  }

 private:
  static std::uint32_t Key(std::uint16_t prefix, std::uint8_t next) { return std::uint32_t{prefix} << 8 | next; }

  void Put(std::uint32_t value) {
    bits_ |= value << held_;
    held_ += codeSize_;
    while (held_ >= 8) {
      out_.packed.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      held_ -= 8;
    }
  }

  void ClearLeaves() {
    std::vector<std::size_t> leaves;
    for (std::size_t code = FirstString; code < TableSize; ++code)
      if (inUse_[code] && children_[code] == 0) leaves.push_back(code);
    for (const std::size_t code : leaves) {
      inUse_[code] = false;
      --children_[prefix_[code]];
      codes_.erase(Key(prefix_[code], last_[code]));
    }
    FindFree(FirstString);
  }

  void FindFree(std::size_t from) {
    while (from < TableSize && inUse_[from]) ++from;
    nextFree_ = from;
  }

  Shrunk& out_;
  int codeSize_ = 9;
  std::uint32_t bits_ = 0;
  int held_ = 0;
  std::array<std::uint16_t, TableSize> prefix_{};
  std::array<std::uint8_t, TableSize> last_{};
  std::array<bool, TableSize> inUse_{};
  std::array<int, TableSize> children_{};
  // How many times each code was given, and how many times its prefix had
  // been when it was.
  std::array<int, TableSize> given_{};
  std::array<int, TableSize> prefixGiven_{};
  std::unordered_map<std::uint32_t, std::uint16_t> codes_;
  std::size_t nextFree_ = FirstString;
};

}  // namespace

Shrunk Shrink(std::span<const std::uint8_t> bytes) {
  Shrunk shrunk;
  if (bytes.empty()) return shrunk;
  auto encoder = std::make_unique<Encoder>(shrunk);
  std::uint16_t string = bytes[0];
  for (std::size_t at = 1; at < bytes.size(); ++at) {
    if (const std::uint16_t longer = encoder->Find(string, bytes[at]); longer != 0) {
      string = longer;
      continue;
    }
    encoder->Emit(string);
    encoder->Learn(string, bytes[at]);
    string = bytes[at];
  }
  encoder->Emit(string);
  encoder->Finish();
  return shrunk;
}

}  // namespace qbbs::test

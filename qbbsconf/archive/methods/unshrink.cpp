#include "qbbsconf/archive/methods/unshrink.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "qbbsconf/archive/methods/low_bits_first.h"
#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {
namespace {

constexpr int FirstCodeSize = 9;
constexpr int LastCodeSize = 13;
constexpr std::uint16_t Control = 256;  // followed by one of the two below
constexpr std::uint32_t GrowCodeSize = 1;
constexpr std::uint32_t PartialClear = 2;
constexpr std::uint16_t FirstString = 257;
constexpr std::size_t TableSize = std::size_t{1} << LastCodeSize;
constexpr std::uint16_t NoneFree = TableSize;

// The strings of the codes, each as the code of all but its last byte
// (`prefix`) and that byte. A string is spelled from the table as it is
// when its code is read, after the code that read adds: a code added just
// after a partial clear may end in a code the clear freed, and its string
// changes as that code is given again.
class StringTable {
 public:
  StringTable() {
    for (std::uint16_t code = 0; code < Control; ++code) inUse_[code] = true;
  }

  bool InUse(std::uint16_t code) const { return inUse_[code]; }
  std::uint16_t NextFree() const { return nextFree_; }

  // The first byte of `code`'s string once the next free code is given to
  // `prefix`'s string followed by that byte (`code` may be that one, or end
  // in it); false when the prefixes go round in a loop.
  bool FirstByteOnceAdded(std::uint16_t code, std::uint16_t prefix, std::uint8_t& byte) const {
    for (std::size_t steps = 0; code >= Control; ++steps) {
      if (steps == TableSize) return false;
      code = code == nextFree_ ? prefix : prefix_[code];
    }
    byte = static_cast<std::uint8_t>(code);
    return true;
  }

  // Spells the string of `code` at the end of the table's own room; false
  // when its prefixes go round in a loop, or, with `untilNextFree`, when it
  // ends in the next free code (and so waits for it to be given).
  bool Spell(std::uint16_t code, bool untilNextFree, std::span<const std::uint8_t>& string) {
    std::size_t at = spelled_.size();
    for (; code >= Control; code = prefix_[code]) {
      // Room for the longest string that visits no code twice.
      if (at == 1 || (untilNextFree && code == nextFree_)) return false;
      spelled_[--at] = last_[code];
    }
    spelled_[--at] = static_cast<std::uint8_t>(code);
    string = std::span<const std::uint8_t>(spelled_).subspan(at);
    return true;
  }

  // Gives the lowest free code to `prefix`'s string followed by `last`.
  void Add(std::uint16_t prefix, std::uint8_t last) {
    prefix_[nextFree_] = prefix;
    last_[nextFree_] = last;
    inUse_[nextFree_] = true;
    FindFree(nextFree_ + 1);
  }

  // Frees every code whose string no other code's string starts with.
  void ClearLeaves() {
    std::array<bool, TableSize> isPrefix{};
    for (std::size_t code = FirstString; code < TableSize; ++code)
      if (inUse_[code]) isPrefix[prefix_[code]] = true;
    for (std::size_t code = FirstString; code < TableSize; ++code)
      if (!isPrefix[code]) inUse_[code] = false;
    FindFree(FirstString);
  }

 private:
  void FindFree(std::size_t from) {
    while (from < TableSize && inUse_[from]) ++from;
    nextFree_ = static_cast<std::uint16_t>(from);
  }

  std::array<std::uint16_t, TableSize> prefix_{};
  std::array<std::uint8_t, TableSize> last_{};
  std::array<bool, TableSize> inUse_{};
  std::uint16_t nextFree_ = FirstString;
  std::array<std::uint8_t, TableSize> spelled_{};
};

}  // namespace

Unpacked UnShrink(std::span<const std::uint8_t> packed, std::size_t size) {
  // Each code of 9 bits or more gives at most a string as long as the table
  // (and its first byte): a size past that is not made room for.
  const std::size_t codes = packed.size() * 8 / FirstCodeSize;
  if (codes == 0 ? size != 0 : size / codes > TableSize)
    return NotUnpacked("a declared size past what the codes can give");
  // About 40 KiB of tables: on the heap rather than the caller's stack.
  auto table = std::make_unique<StringTable>();
  Unpacked result;
  result.bytes.resize(size);
  LowBitsFirst in(packed);
  int codeSize = FirstCodeSize;
  std::size_t written = 0;
  bool first = true;
  std::uint16_t previous = 0;  // the code read before, once there is one

  while (written < size) {
    std::uint32_t value = 0;
    if (!in.Read(codeSize, value)) return NotUnpacked("the packed bytes end early");
    const auto code = static_cast<std::uint16_t>(value);
    if (code == Control) {
      if (!in.Read(codeSize, value)) return NotUnpacked("the packed bytes end early");
      if (value == GrowCodeSize) {
        if (++codeSize > LastCodeSize) return NotUnpacked("a code size past 13 bits");
      } else if (value == PartialClear) {
        table->ClearLeaves();
      } else {
        return NotUnpacked("an unknown control code");
      }
      continue;
    }

    // Every code but the first gives the next free code to the previous
    // string followed by its own first byte, so a full table must be cleared
    // before it. A code not yet given may only be that one.
    if (!first && table->NextFree() == NoneFree) return NotUnpacked("a code while the table is full");
    if (!table->InUse(code) && (first || code != table->NextFree())) return NotUnpacked("a code not yet defined");
    // A string is spelled before the code it adds, unless it ends in that
    // code (or is that code, read as it is given): then it waits for it.
    std::span<const std::uint8_t> string;
    if (first) {
      table->Spell(code, false, string);  // a single byte
    } else if (table->Spell(code, true, string)) {
      table->Add(previous, string[0]);
    } else {
      std::uint8_t firstByte = 0;
      if (!table->FirstByteOnceAdded(code, previous, firstByte)) return NotUnpacked("a code whose string loops");
      table->Add(previous, firstByte);
      if (!table->Spell(code, false, string)) return NotUnpacked("a code whose string loops");
    }
    if (string.size() > size - written) return NotUnpacked("the codes give more than the declared size");
    std::copy(string.begin(), string.end(), result.bytes.begin() + static_cast<std::ptrdiff_t>(written));
    written += string.size();
    previous = code;
    first = false;
  }
  in.ToByte();
  if (in.BytesLeft() != 0) return NotUnpacked("packed bytes past the declared size");
  return result;
}

}  // namespace qbbs

#include "qbbsconf/archive/methods/arc_dynamic_lzw.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qbbsconf/archive/methods/arc_output.h"
#include "qbbsconf/archive/methods/low_bits_first.h"

namespace qbbs {
namespace {

constexpr int WidestCodes = 13;
constexpr unsigned MostCodes = 1u << WidestCodes;
constexpr int FirstWidth = 9;
constexpr unsigned ClearCode = 256;
constexpr unsigned FirstFree = 257;

// The codes come in groups of eight, a group being as many bytes as the
// codes have bits; when their width changes, or the table is cleared, the
// rest of the group is padding.
class GroupedCodes {
 public:
  GroupedCodes(std::span<const std::uint8_t> packed, int widest) : in_(packed), most_(1u << widest), widest_(widest) {}

  // False at the end of the stream. `nextFree` is the first code the table
  // has not given yet: once it passes the codes of this width, they widen.
  bool Next(unsigned nextFree, unsigned& code) {
    if (nextFree > largest_ || cleared_) {
      SkipRestOfGroup();
      if (nextFree > largest_) {
        ++width_;
        largest_ = width_ == widest_ ? most_ : (1u << width_) - 1;
      }
      if (cleared_) {
        width_ = FirstWidth;
        largest_ = (1u << FirstWidth) - 1;
        cleared_ = false;
      }
    }
    std::uint32_t value = 0;
    if (!in_.Read(width_, value)) return false;
    code = value;
    inGroup_ = (inGroup_ + 1) % 8;
    return true;
  }
  void Cleared() { cleared_ = true; }

 private:
  void SkipRestOfGroup() {
    int bits = inGroup_ == 0 ? 0 : (8 - inGroup_) * width_;
    inGroup_ = 0;
    while (bits > 0) {
      int available = 0;
      in_.Peek(bits < 24 ? bits : 24, available);
      if (available == 0) return;
      in_.Skip(available);
      bits -= available;
    }
  }

  LowBitsFirst in_;
  unsigned most_;
  int widest_;
  int width_ = FirstWidth;
  unsigned largest_ = (1u << FirstWidth) - 1;
  int inGroup_ = 0;
  bool cleared_ = false;
};

struct Table {
  std::array<std::uint16_t, MostCodes> prefix{};
  std::array<std::uint8_t, MostCodes> suffix{};
  std::array<std::uint8_t, MostCodes + 1> reversed{};  // one string's bytes, last first
};

template <class Output>
Unpacked Decode(std::span<const std::uint8_t> codeBytes, std::span<const std::uint8_t> packed, std::size_t size,
                std::size_t wanted, int widest) {
  std::vector<std::uint8_t> bytes = arc::MemberRoom(packed, size, 16, wanted);
  Output out(bytes, size, wanted);
  const auto table = std::make_unique<Table>();
  const unsigned most = 1u << widest;
  GroupedCodes codes(codeBytes, widest);
  unsigned nextFree = FirstFree;
  unsigned code = 0;
  bool restart = true;  // the next code is the first of the stream or after a clear
  unsigned last = 0;
  std::uint8_t first = 0;  // the first byte of the last string
  while (codes.Next(nextFree, code)) {
    if (restart) {
      if (code >= 256) return NotUnpacked("a first code that is no byte");
      last = code;
      first = static_cast<std::uint8_t>(code);
      if (!out.Put(first)) return arc::Stopped(out, bytes);
      restart = false;
      continue;
    }
    if (code == ClearCode) {
      codes.Cleared();
      nextFree = FirstFree;
      restart = true;
      continue;
    }
    if (code > nextFree) return NotUnpacked("a code past the table");
    std::size_t length = 0;
    unsigned walk = code;
    if (code == nextFree) {  // the string this step adds: the last one and its first byte
      table->reversed[length++] = first;
      walk = last;
    }
    while (walk >= 256) {
      table->reversed[length++] = table->suffix[walk];
      walk = table->prefix[walk];
    }
    first = static_cast<std::uint8_t>(walk);
    table->reversed[length++] = first;
    if (nextFree < most) {
      table->prefix[nextFree] = static_cast<std::uint16_t>(last);
      table->suffix[nextFree] = first;
      ++nextFree;
    }
    while (length > 0)
      if (!out.Put(table->reversed[--length])) return arc::Stopped(out, bytes);
    last = code;
  }
  return arc::Finished(std::move(bytes), size);
}

}  // namespace

Unpacked UnpackArcCrunchedDynamic(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  if (packed.empty()) return NotUnpacked(arc::EndsEarly);
  if (packed[0] != 12) return NotUnpacked("codes of up to " + std::to_string(packed[0]) + " bits, not 12");
  return Decode<arc::RepeatOutput>(packed.subspan(1), packed, size, wanted, 12);
}

Unpacked UnpackArcSquashed(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  return Decode<arc::PlainOutput>(packed, packed, size, wanted, WidestCodes);
}

}  // namespace qbbs

#include "qbbsconf/archive/methods/arc_crunch.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "qbbsconf/archive/methods/arc_output.h"

namespace qbbs {
namespace {

constexpr unsigned TableSize = 4096;
constexpr std::uint16_t NoPredecessor = 0xFFFF;

enum class Hash { MiddleOfSquare, Multiply };

struct Entry {
  std::uint16_t predecessor = NoPredecessor;
  std::uint16_t next = 0;  // the next place taken after a collision here; 0 for none
  std::uint8_t follower = 0;
  bool used = false;
};

// The string table both ends of the stream fill alike: a string goes where
// its hash points, or, when that place is taken, to the first free place
// from 101 past the end of the chain of places taken from there.
class StringTable {
 public:
  explicit StringTable(Hash hash) : hash_(hash) {
    for (unsigned byte = 0; byte < 256; ++byte) Add(NoPredecessor, static_cast<std::uint8_t>(byte));
  }

  bool Full() const { return count_ == TableSize; }
  const Entry& operator[](unsigned code) const { return entries_[code]; }

  // The place given to the string; the table must not be full.
  unsigned Add(std::uint16_t predecessor, std::uint8_t follower) {
    unsigned place = Start(predecessor, follower);
    if (entries_[place].used) {
      while (entries_[place].next != 0) place = entries_[place].next;
      unsigned free = (place + 101) % TableSize;
      while (entries_[free].used) free = (free + 1) % TableSize;
      entries_[place].next = static_cast<std::uint16_t>(free);
      place = free;
    }
    entries_[place] = {predecessor, 0, follower, true};
    ++count_;
    return place;
  }

 private:
  // Sums are taken in 16 bits, as ARC's own were.
  unsigned Start(std::uint16_t predecessor, std::uint8_t follower) const {
    const std::uint32_t key = (predecessor + follower) & 0xFFFFu;
    if (hash_ == Hash::Multiply) return (key * 15073u) % TableSize;
    const std::uint32_t square = (key | 0x800u) * (key | 0x800u);
    return (square >> 6) % TableSize;
  }

  Hash hash_;
  std::array<Entry, TableSize> entries_{};
  unsigned count_ = 0;
};

// 12-bit codes, two in every three bytes, each code's high bits first.
class TwelveBitCodes {
 public:
  explicit TwelveBitCodes(std::span<const std::uint8_t> packed) : packed_(packed) {}

  // False at the end: fewer than 12 bits left (the last byte of a stream
  // of an odd number of codes holds 4 bits of padding).
  bool Next(unsigned& code) {
    const std::size_t at = index_ / 2 * 3;
    if (index_ % 2 == 0) {
      if (packed_.size() - at < 2) return false;
      code = static_cast<unsigned>(packed_[at]) << 4 | packed_[at + 1] >> 4;
    } else {
      if (packed_.size() - at < 3) return false;
      code = (packed_[at + 1] & 0x0Fu) << 8 | packed_[at + 2];
    }
    ++index_;
    return true;
  }

 private:
  std::span<const std::uint8_t> packed_;
  std::size_t index_ = 0;
};

template <class Output>
Unpacked Decode(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted, Hash hash) {
  std::vector<std::uint8_t> bytes = arc::MemberRoom(packed, size, 16, wanted);
  Output out(bytes, size, wanted);
  // Held apart from the stack of this call: the table alone is 24 KiB.
  struct State {
    explicit State(Hash hash) : table(hash) {}
    StringTable table;
    std::array<std::uint8_t, TableSize + 1> reversed{};  // one string's bytes, last first
  };
  const auto state = std::make_unique<State>(hash);
  StringTable& table = state->table;
  TwelveBitCodes codes(packed);
  unsigned code = 0;
  if (!codes.Next(code)) return arc::Finished(std::move(bytes), size);
  if (!table[code].used || table[code].predecessor != NoPredecessor) return NotUnpacked("a first code that is no byte");
  std::uint8_t first = table[code].follower;  // the first byte of the last string
  if (!out.Put(first)) return arc::Stopped(out, bytes);
  unsigned last = code;
  while (codes.Next(code)) {
    std::size_t length = 0;
    unsigned walk = code;
    const bool unknown = !table[code].used;
    if (unknown) {
      // Only the string this step adds can be unknown: the last one and its first byte.
      if (table.Full()) return NotUnpacked("a code not yet in the table");
      state->reversed[length++] = first;
      walk = last;
    }
    while (table[walk].predecessor != NoPredecessor) {
      state->reversed[length++] = table[walk].follower;
      walk = table[walk].predecessor;
    }
    first = table[walk].follower;
    state->reversed[length++] = first;
    if (!table.Full()) {
      const unsigned added = table.Add(static_cast<std::uint16_t>(last), first);
      if (unknown && added != code) return NotUnpacked("a code not yet in the table");
    }
    while (length > 0)
      if (!out.Put(state->reversed[--length])) return arc::Stopped(out, bytes);
    last = code;
  }
  return arc::Finished(std::move(bytes), size);
}

}  // namespace

Unpacked UnpackArcCrunchedPlain(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  return Decode<arc::PlainOutput>(packed, size, wanted, Hash::MiddleOfSquare);
}

Unpacked UnpackArcCrunchedPacked(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  return Decode<arc::RepeatOutput>(packed, size, wanted, Hash::MiddleOfSquare);
}

Unpacked UnpackArcCrunchedFastHash(std::span<const std::uint8_t> packed, std::size_t size, std::size_t wanted) {
  return Decode<arc::RepeatOutput>(packed, size, wanted, Hash::Multiply);
}

}  // namespace qbbs

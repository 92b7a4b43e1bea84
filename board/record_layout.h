// The building blocks of the fixed-layout records. A record type lists its
// fields once, in record order and each under its name, in a
// `Layout(visitor, record)` function; the same list decodes a record from its
// bytes (ByteCursor) and measures the layout at compile time (LayoutSize,
// LayoutOffset), so the offsets cannot drift.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qbbs {

// A text stored as one length byte followed by room for Capacity characters.
template <std::size_t Capacity>
struct CountedString {
  std::uint8_t length = 0;
  std::array<char, Capacity> chars{};

  // The meaningful characters. A damaged length byte above the capacity is
  // cut at the capacity, so a text never runs into the next field.
  std::string_view Text() const {
    return {chars.data(), std::min<std::size_t>(length, Capacity)};
  }
  bool Empty() const { return length == 0; }
};

// A security level followed by the four flag sets A, B, C and D.
struct SecurityBlock {
  std::uint16_t level = 0;
  std::uint8_t flagsA = 0;
  std::uint8_t flagsB = 0;
  std::uint8_t flagsC = 0;
  std::uint8_t flagsD = 0;
};

template <class T>
inline constexpr std::size_t StoredSize = sizeof(T);
template <std::size_t N>
inline constexpr std::size_t StoredSize<CountedString<N>> = N + 1;
template <>
inline constexpr std::size_t StoredSize<SecurityBlock> = 6;
template <class T, std::size_t N>
inline constexpr std::size_t StoredSize<std::array<T, N>> = N * StoredSize<T>;

// Adds up the stored sizes of a layout's fields.
class LayoutMeasure {
 public:
  template <class T>
  constexpr void Field(std::string_view, T&) {
    size_ += StoredSize<T>;
  }
  constexpr void Skip(std::size_t count) { size_ += count; }
  constexpr std::size_t Size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

// The offset of the field listed under a name: the stored sizes of the
// fields and skipped bytes before it.
class LayoutOffsetFinder {
 public:
  constexpr explicit LayoutOffsetFinder(std::string_view name) : name_(name) {}
  template <class T>
  constexpr void Field(std::string_view name, T&) {
    if (found_) return;
    if (name == name_) {
      found_ = true;
    } else {
      offset_ += StoredSize<T>;
    }
  }
  constexpr void Skip(std::size_t count) {
    if (!found_) offset_ += count;
  }
  constexpr bool Found() const { return found_; }
  constexpr std::size_t Offset() const { return offset_; }

 private:
  std::string_view name_;
  bool found_ = false;
  std::size_t offset_ = 0;
};

// Reads a layout's fields from bytes, little-endian. The bytes hold the
// whole layout (DecodeRecord), so a read past their end is a programming
// error.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  template <class T>
  void Field(std::string_view, T& value) {
    Field(value);
  }

  void Field(std::uint8_t& value) { value = Take(1)[0]; }
  void Field(char& value) { value = static_cast<char>(Take(1)[0]); }
  void Field(std::uint16_t& value) {
    auto b = Take(2);
    value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  void Field(std::int16_t& value) {
    std::uint16_t raw;
    Field(raw);
    value = static_cast<std::int16_t>(raw);
  }
  void Field(std::int32_t& value) {
    auto b = Take(4);
    std::uint32_t raw = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                        std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    value = static_cast<std::int32_t>(raw);
  }
  template <std::size_t N>
  void Field(CountedString<N>& text) {
    Field(text.length);
    auto b = Take(N);
    std::copy(b.begin(), b.end(), text.chars.begin());
  }
  void Field(SecurityBlock& block) {
    Field(block.level);
    Field(block.flagsA);
    Field(block.flagsB);
    Field(block.flagsC);
    Field(block.flagsD);
  }
  template <class T, std::size_t N>
  void Field(std::array<T, N>& values) {
    for (T& value : values) Field(value);
  }
  void Skip(std::size_t count) { Take(count); }

 private:
  std::span<const std::uint8_t> Take(std::size_t count) {
    assert(count <= bytes_.size() - position_ && "record field past the end");
    auto part = bytes_.subspan(position_, count);
    position_ += count;
    return part;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

template <class Record>
constexpr std::size_t LayoutSize() {
  Record record{};
  LayoutMeasure measure;
  Layout(measure, record);
  return measure.Size();
}

// The offset in the record of the field listed as `name`; a name the layout
// does not list fails the compile.
template <class Record>
consteval std::size_t LayoutOffset(std::string_view name) {
  Record record{};
  LayoutOffsetFinder finder(name);
  Layout(finder, record);
  if (!finder.Found()) throw "the layout lists no field of that name";
  return finder.Offset();
}

// Decodes a record from the first LayoutSize<Record>() bytes; `bytes` holds
// at least that many.
template <class Record>
Record DecodeRecord(std::span<const std::uint8_t> bytes) {
  assert(bytes.size() >= LayoutSize<Record>() && "a record is decoded from all of its bytes");
  Record record{};
  ByteCursor cursor(bytes);
  Layout(cursor, record);
  return record;
}

}  // namespace qbbs

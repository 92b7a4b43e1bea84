// The building blocks of the fixed-layout records. A record type lists its
// fields once, in record order and each under its name and with its meaning
// (field_meaning.h), in a `Layout(visitor, record)` function; the same list
// decodes a record from its bytes (ByteCursor) and measures the layout at
// compile time (LayoutSize, LayoutOffset), so the offsets cannot drift. A
// field whose type has a Layout of its own is its fields, in their order.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "board/field_meaning.h"

namespace qbbs {

// A text stored as one length byte followed by room for Capacity characters.
template <std::size_t Capacity>
struct CountedString {
  std::uint8_t length = 0;
  std::array<char, Capacity> chars{};

  // The meaningful characters. A damaged length byte above the capacity is
  // cut at the capacity, so a text never runs into the next field.
  std::string_view Text() const { return {chars.data(), std::min<std::size_t>(length, Capacity)}; }
  bool Empty() const { return length == 0; }
};

template <class Visitor, std::size_t Capacity>
constexpr void Layout(Visitor& v, CountedString<Capacity>& s) {
  v.Field("length", s.length);
  v.Field("chars", s.chars);
}

// A security level followed by the four flag sets A, B, C and D.
struct SecurityBlock {
  std::uint16_t level = 0;
  std::uint8_t flagsA = 0;
  std::uint8_t flagsB = 0;
  std::uint8_t flagsC = 0;
  std::uint8_t flagsD = 0;
};

template <class Visitor>
constexpr void Layout(Visitor& v, SecurityBlock& b) {
  v.Field("level", b.level);
  v.Field("flagsA", b.flagsA, Meaning::Flags);
  v.Field("flagsB", b.flagsB, Meaning::Flags);
  v.Field("flagsC", b.flagsC, Meaning::Flags);
  v.Field("flagsD", b.flagsD, Meaning::Flags);
}

class LayoutMeasure;

// A type whose bytes a Layout of its own lists.
template <class T>
concept HasLayout = requires(LayoutMeasure& v, T& value) {
  Layout(v, value);
};

template <class T>
inline constexpr bool IsStdArray = false;
template <class T, std::size_t N>
inline constexpr bool IsStdArray<std::array<T, N>> = true;

// Adds up the stored sizes of a layout's fields, and fails the compile of a
// layout that gives a field a meaning it cannot hold.
class LayoutMeasure {
 public:
  template <class T>
  constexpr void Field(std::string_view, T& value, const Meaning& meaning = Meaning::Plain) {
    if (!MeaningFits<T>(meaning)) throw "the layout gives a field a meaning its type cannot hold";
    Add(value);
  }
  constexpr void Skip(std::size_t count) { size_ += count; }
  constexpr std::size_t Size() const { return size_; }

 private:
  template <class T>
  constexpr void Add(T& value) {
    if constexpr (HasLayout<T>) {
      Layout(*this, value);
    } else if constexpr (IsStdArray<T>) {
      if constexpr (std::is_arithmetic_v<typename T::value_type>) {
        size_ += std::tuple_size_v<T> * sizeof(typename T::value_type);
      } else {
        for (auto& element : value) Add(element);
      }
    } else {
      static_assert(std::is_arithmetic_v<T>, "a field is an integer, a character, an array or has a Layout");
      size_ += sizeof(T);
    }
  }

  std::size_t size_ = 0;
};

template <class T>
constexpr std::size_t StoredSizeOf() {
  T value{};
  LayoutMeasure measure;
  measure.Field("", value);
  return measure.Size();
}
// The number of bytes a field of type T takes in a record.
template <class T>
inline constexpr std::size_t StoredSize = StoredSizeOf<T>();

static_assert(StoredSize<CountedString<3>> == 4);
static_assert(StoredSize<SecurityBlock> == 6);

// The offset of the field listed under a name: the stored sizes of the
// fields and skipped bytes before it. "outer.inner" names field `inner` of
// the nested layout of field `outer`.
class LayoutOffsetFinder {
 public:
  constexpr explicit LayoutOffsetFinder(std::string_view path) : path_(path) {}
  template <class T>
  constexpr void Field(std::string_view name, T& value, const Meaning& = Meaning::Plain) {
    if (found_) return;
    const std::string_view head = path_.substr(0, path_.find('.'));
    if (name == head) {
      if (head.size() == path_.size()) {
        found_ = true;
        return;
      }
      if constexpr (HasLayout<T>) {
        LayoutOffsetFinder inner(path_.substr(head.size() + 1));
        Layout(inner, value);
        if (inner.found_) {
          found_ = true;
          offset_ += inner.offset_;
          return;
        }
      }
    }
    offset_ += StoredSize<T>;
  }
  constexpr void Skip(std::size_t count) {
    if (!found_) offset_ += count;
  }
  constexpr bool Found() const { return found_; }
  constexpr std::size_t Offset() const { return offset_; }

 private:
  std::string_view path_;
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
  void Field(std::string_view, T& value, const Meaning& = Meaning::Plain) {
    Read(value);
  }
  void Skip(std::size_t count) { Take(count); }

 private:
  void Read(std::uint8_t& value) { value = Take(1)[0]; }
  void Read(char& value) { value = static_cast<char>(Take(1)[0]); }
  void Read(std::uint16_t& value) {
    auto b = Take(2);
    value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  void Read(std::int16_t& value) {
    std::uint16_t raw;
    Read(raw);
    value = static_cast<std::int16_t>(raw);
  }
  void Read(std::int32_t& value) {
    auto b = Take(4);
    std::uint32_t raw =
        std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    value = static_cast<std::int32_t>(raw);
  }
  template <class T>
  requires HasLayout<T>
  void Read(T& value) { Layout(*this, value); }
  template <class T, std::size_t N>
  void Read(std::array<T, N>& values) {
    if constexpr (std::is_same_v<T, char> || std::is_same_v<T, std::uint8_t>) {
      auto b = Take(N);
      std::transform(b.begin(), b.end(), values.begin(), [](std::uint8_t byte) { return static_cast<T>(byte); });
    } else {
      for (T& value : values) Read(value);
    }
  }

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

// The offset in the record of the field listed as `path` (a name, or
// "outer.inner" for a field of a nested layout); a path the layout does not
// list fails the compile.
template <class Record>
consteval std::size_t LayoutOffset(std::string_view path) {
  Record record{};
  LayoutOffsetFinder finder(path);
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

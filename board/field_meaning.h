// What a field of a record means beyond its type, given where the layout
// lists it (`v.Field("combined", r.combined, Meaning::Boolean)`): a Boolean
// byte, a code named by its code table, a set of days or a flag set. A field
// given no meaning is plain, what its type says: a number (or a list of
// them), a counted text, characters stored one per byte, bytes kept as they
// are, or the fields of a layout of its own (a security block). Bytes a
// layout skips are kept as they are too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "board/code_tables.h"

namespace qbbs {

struct Meaning {
  enum class Kind {
    Plain,    // what its type says: a number, a text, characters, bytes or fields
    Boolean,  // a Boolean byte: 0 false, 1 true
    Code,     // a code, named by the names of its code table
    Days,     // a set of days: bit 0 Sunday to bit 6 Saturday, bit 7 no day
    Flags,    // a flag set: flags 1 to 8 in bits 0 to 7
  };

  Kind kind = Kind::Plain;
  // Code: the names of the codes in code order.
  std::span<const std::string_view> codeNames = {};

  static const Meaning Plain;
  static const Meaning Boolean;
  static const Meaning Days;
  static const Meaning Flags;
  // A text-mode colour number, a code named by ColourNames.
  static const Meaning Colour;
};

inline constexpr Meaning Meaning::Plain{};
inline constexpr Meaning Meaning::Boolean{Kind::Boolean};
inline constexpr Meaning Meaning::Days{Kind::Days};
inline constexpr Meaning Meaning::Flags{Kind::Flags};
inline constexpr Meaning Meaning::Colour{Kind::Code, ColourNames};

// A code named by `names`, the names of codes 0, 1, ... (a table of
// code_tables.h).
constexpr Meaning CodeNamed(std::span<const std::string_view> names) { return {Meaning::Kind::Code, names}; }

namespace field_meaning_detail {
// A stored integer: not a character, which is text.
template <class T>
inline constexpr bool Integer = std::is_integral_v<T> && !std::is_same_v<T, char>;
// A single integer, or a list of numbers; a list of bytes is kept bytes.
template <class T>
inline constexpr bool Integers = Integer<T>;
template <class T, std::size_t N>
inline constexpr bool Integers<std::array<T, N>> = Integer<T> && sizeof(T) > 1;
}  // namespace field_meaning_detail

// Whether a field of type T can hold `meaning`: every meaning but plain is
// given only to an integer (or a list of numbers), days and flags only to a
// single byte, and a code has a table.
template <class T>
constexpr bool MeaningFits(const Meaning& meaning) {
  using namespace field_meaning_detail;
  switch (meaning.kind) {
    case Meaning::Kind::Plain:
      return true;
    case Meaning::Kind::Boolean:
      return Integers<T>;
    case Meaning::Kind::Code:
      return Integers<T> && !meaning.codeNames.empty();
    case Meaning::Kind::Days:
    case Meaning::Kind::Flags:
      return std::is_same_v<T, std::uint8_t>;
  }
  return false;
}

}  // namespace qbbs

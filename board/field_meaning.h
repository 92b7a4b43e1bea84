// What a stored integer means beyond its type. A record layout gives it with
// each field (`v.Field("combined", r.combined, Meaning::Boolean)`); a field
// given none is a plain number, or, when it is no integer, what its type
// says (a counted text, stored characters, bytes, a nested layout).
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <type_traits>

#include "board/code_tables.h"

namespace qbbs {

struct Meaning {
  enum class Kind {
    Number,   // a plain number
    Boolean,  // a Boolean byte: 0 false, 1 true
    Code,     // a code, named by the texts of its code table
    Days,     // a set of days: bit 0 Sunday to bit 6 Saturday, bit 7 no day
    Flags,    // a flag set: flags 1 to 8 in bits 0 to 7
  };

  Kind kind = Kind::Number;
  // Code: the texts of the codes in code order, as the reports write them;
  // a code's name is its text without the trailing spaces.
  std::span<const std::string_view> codeTexts = {};

  static const Meaning Number;
  static const Meaning Boolean;
  static const Meaning Days;
  static const Meaning Flags;
  // A text-mode colour number, a code named by ColourNames.
  static const Meaning Colour;

  friend constexpr bool operator==(const Meaning& a, const Meaning& b) {
    return a.kind == b.kind && a.codeTexts.data() == b.codeTexts.data() && a.codeTexts.size() == b.codeTexts.size();
  }
};

inline constexpr Meaning Meaning::Number{};
inline constexpr Meaning Meaning::Boolean{Kind::Boolean};
inline constexpr Meaning Meaning::Days{Kind::Days};
inline constexpr Meaning Meaning::Flags{Kind::Flags};
inline constexpr Meaning Meaning::Colour{Kind::Code, ColourNames};

// A code named by `texts`, the texts of codes 0, 1, ... (a table of
// code_tables.h).
constexpr Meaning CodeNamed(std::span<const std::string_view> texts) { return {Meaning::Kind::Code, texts}; }

namespace field_meaning_detail {
template <class T>
struct Integers : std::is_integral<T> {};
template <class T, std::size_t N>
struct Integers<std::array<T, N>> : std::is_integral<T> {};
template <class T>
struct Bytes : std::bool_constant<std::is_integral_v<T> && sizeof(T) == 1> {};
}  // namespace field_meaning_detail

// Whether a field of type T can hold `meaning`: every meaning but a plain
// number is given only to integers (or a list of them), days and flags only
// to single bytes, and a code has a table.
template <class T>
constexpr bool MeaningFits(const Meaning& meaning) {
  switch (meaning.kind) {
    case Meaning::Kind::Number:
      return true;
    case Meaning::Kind::Boolean:
      return field_meaning_detail::Integers<T>::value;
    case Meaning::Kind::Code:
      return field_meaning_detail::Integers<T>::value && !meaning.codeTexts.empty();
    case Meaning::Kind::Days:
    case Meaning::Kind::Flags:
      return field_meaning_detail::Bytes<T>::value;
  }
  return false;
}

}  // namespace qbbs

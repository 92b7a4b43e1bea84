// The text of every shown field of a record, rendered once by the meaning
// its layout gives it (shown_value.h), for the report lines that name the
// fields by their places (field_lines.h): a number by its meaning, a
// counted text its characters, characters stored one per byte as they are.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "common/fixed_text.h"
#include "report/field_lines.h"
#include "report/shown_value.h"

namespace qbbs {

template <class Record>
class ShownFields {
 public:
  explicit ShownFields(const Record& record) {
    Renderer renderer{*this};
    field_lines_detail::FieldWalker<Renderer> walker(renderer);
    // The renderer only reads the fields that the Layout lists.
    Layout(walker, const_cast<Record&>(record));
  }

  std::string_view operator[](std::size_t place) const { return {chars_.data() + starts_[place], lengths_[place]}; }
  std::string_view operator[](const ShownField<Record>& field) const { return (*this)[field.place]; }

 private:
  static constexpr std::size_t Count = FieldCount<Record>();

  // Renders the fields in layout order, one after the other into chars_; a
  // list of numbers, or bytes kept as they are, has no text of its own.
  struct Renderer {
    ShownFields& shown;
    std::size_t next = 0;
    std::size_t used = 0;

    template <class T>
    void operator()(std::string_view, const T& value, const Meaning& meaning) {
      if constexpr (std::is_integral_v<T>) {
        Keep(ShownInteger(value, meaning));
      } else if constexpr (IsStdArray<T>) {
        if constexpr (std::is_same_v<typename T::value_type, char>) {
          Keep(std::string_view(value.data(), value.size()));
        } else {
          Keep({});
        }
      } else {
        Keep(value.Text());
      }
    }
    void Keep(std::string_view text) {
      std::copy(text.begin(), text.end(), shown.chars_.data() + used);
      shown.starts_[next] = static_cast<std::uint16_t>(used);
      shown.lengths_[next] = static_cast<std::uint8_t>(text.size());
      used += text.size();
      ++next;
    }
    void Enter(std::string_view, std::size_t) {}
    void Leave() {}
  };

  // Room for every field at its longest: a text of 255 characters at most,
  // a number or a code's name far shorter. Left unset until rendered.
  std::array<char, Count * 255> chars_;
  std::array<std::uint16_t, Count> starts_;
  std::array<std::uint8_t, Count> lengths_;
};

}  // namespace qbbs

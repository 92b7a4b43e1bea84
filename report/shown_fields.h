// The text of every shown field of a record, rendered once by the meaning
// its layout gives it (shown_value.h), for the report lines that name the
// fields by their places (field_lines.h).
#pragma once

#include <array>
#include <cstddef>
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
    Renderer renderer{texts_};
    field_lines_detail::FieldWalker<Renderer> walker(renderer);
    Record fields = record;  // a Layout lists the fields of a record it may change
    Layout(walker, fields);
  }

  std::string_view operator[](std::size_t place) const { return texts_[place]; }
  std::string_view operator[](const ShownField<Record>& field) const { return texts_[field.place]; }

 private:
  using Texts = std::array<ShortText, FieldCount<Record>()>;

  // Renders the fields in layout order; a list of numbers, or bytes kept as
  // they are, has no text of its own.
  struct Renderer {
    Texts& texts;
    std::size_t next = 0;

    template <class T>
    void operator()(std::string_view, const T& value, const Meaning& meaning) {
      if constexpr (std::is_integral_v<T>) {
        texts[next] = ShownInteger(value, meaning);
      } else if constexpr (IsStdArray<T>) {
        if constexpr (std::is_same_v<typename T::value_type, char>) texts[next] = ShownText(value);
      } else {
        texts[next] = ShownText(value);
      }
      ++next;
    }
    void Enter(std::string_view, std::size_t) {}
    void Leave() {}
  };

  Texts texts_;
};

}  // namespace qbbs

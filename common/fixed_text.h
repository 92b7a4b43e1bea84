// A short text held in place: the value type of the renderers and banner
// lines, so that building a report line never reaches the heap.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace qbbs {

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t Capacity = N;

  constexpr FixedText() = default;
  constexpr FixedText(std::string_view text) { Append(text); }  // NOLINT: used like a string
  constexpr FixedText(std::size_t count, char c) { Append(count, c); }

  // Every text the programs build is well within the capacity (the longest
  // stored text is 70 characters, the longest line 76); what would not fit
  // is cut, as a fixed-length string of the package's own era would.
  constexpr FixedText& Append(std::string_view text) {
    const std::size_t count = std::min(text.size(), Capacity - length_);
    std::copy_n(text.data(), count, chars_.data() + length_);
    length_ += count;
    return *this;
  }
  constexpr FixedText& Append(std::size_t count, char c) {
    count = std::min(count, Capacity - length_);
    std::fill_n(chars_.data() + length_, count, c);
    length_ += count;
    return *this;
  }
  FixedText& Append(long long number) {
    std::array<char, 24> digits;
    const auto converted = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    return Append(std::string_view(digits.data(), static_cast<std::size_t>(converted.ptr - digits.data())));
  }

  constexpr char& operator[](std::size_t at) { return chars_[at]; }
  constexpr const char* data() const { return chars_.data(); }
  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }

  constexpr std::string_view View() const { return {chars_.data(), length_}; }
  constexpr operator std::string_view() const { return View(); }  // NOLINT: used like a string

  friend constexpr bool operator==(const FixedText& text, std::string_view other) { return text.View() == other; }

  // Test failure messages show the text.
  friend std::ostream& operator<<(std::ostream& out, const FixedText& text) { return out << text.View(); }

 private:
  std::array<char, Capacity> chars_{};
  std::size_t length_ = 0;
};

// The renderers' text: room for any stored text, number or report line.
using ShortText = FixedText<128>;

// A decimal number, as std::to_string writes it.
inline ShortText NumberText(long long number) { return ShortText().Append(number); }

}  // namespace qbbs

// Finds the label under which a report shows a field: the report of a
// record of zero bytes is compared with that of the same record with the
// field set, and the first line that differs names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "board/record_layout.h"

namespace qbbs::labels {

// A field of a record as the document names it ("security2.flagsB") and a
// change of its bytes that the reports show.
struct FieldChange {
  std::string path;
  std::size_t offset;  // the byte that is set
  std::uint8_t value;
};

// Lists one change for every field a layout names: 1 in a number's low
// byte (a code, a Boolean, a day or a flag set shows it too), a text of one
// letter, a letter in the first of a row of characters, 1 in the first
// entry of a list. The names follow the document: blocks of a list are
// numbered from 1 ("security1").
class FieldChanges {
 public:
  explicit FieldChanges(std::vector<FieldChange>& out, std::string prefix = "", std::size_t base = 0)
      : out_(out), prefix_(std::move(prefix)), offset_(base) {}

  template <class T>
  void Field(std::string_view name, T& value, const Meaning& = Meaning::Plain) {
    Add(prefix_ + std::string(name), value, offset_);
    offset_ += StoredSize<T>;
  }
  void Skip(std::size_t count) { offset_ += count; }

 private:
  template <std::size_t N>
  void Add(const std::string& path, CountedString<N>&, std::size_t at) {
    out_.push_back({path, at + LayoutOffset<CountedString<N>>("length"), 1});
    out_.push_back({path, at + LayoutOffset<CountedString<N>>("chars"), 'Q'});
  }
  template <class T>
  requires HasLayout<T>
  void Add(const std::string& path, T& value, std::size_t at) {
    FieldChanges nested(out_, path + ".", at);
    Layout(nested, value);
  }
  template <class T, std::size_t N>
  void Add(const std::string& path, std::array<T, N>& values, std::size_t at) {
    if constexpr (std::is_arithmetic_v<T>) {
      out_.push_back({path, at, std::is_same_v<T, char> ? std::uint8_t{'Q'} : std::uint8_t{1}});
    } else {
      for (std::size_t i = 0; i < N; ++i) Add(path + std::to_string(i + 1), values[i], at + i * StoredSize<T>);
    }
  }
  template <class T>
  requires std::is_arithmetic_v<T>
  void Add(const std::string& path, T&, std::size_t at) { out_.push_back({path, at, 1}); }

  std::vector<FieldChange>& out_;
  std::string prefix_;
  std::size_t offset_;
};

// Each field's changes, grouped by path in layout order.
template <class Record>
std::vector<FieldChange> ChangesOf() {
  std::vector<FieldChange> changes;
  FieldChanges visitor(changes);
  Record record{};
  Layout(visitor, record);
  return changes;
}

// The report lines of a record's bytes.
using ReportOf = std::function<std::string(const std::vector<std::uint8_t>& record)>;

// The label of the first line of `changed` that differs from `plain`;
// empty when none does.
std::string LabelOfChange(std::string_view plain, std::string_view changed);

}  // namespace qbbs::labels

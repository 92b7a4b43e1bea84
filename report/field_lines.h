// The building blocks of the reports' line tables: a line names the field
// it shows by its path in the record's layout ("comPort",
// "sysopSecurity.flagsC", "security2.level": a block of a list is numbered
// from 1, as the document numbers it), and the path is looked up when the
// table is compiled, so that a line cannot name a field the layout does not
// list. The tables are data: the reports print them (shown_fields.h), and
// qbbsconf reads their labels, which it gives each field of its document.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "board/field_meaning.h"
#include "board/record_layout.h"

namespace qbbs {

namespace field_lines_detail {

template <class T>
inline constexpr bool IsCountedString = false;
template <std::size_t N>
inline constexpr bool IsCountedString<CountedString<N>> = true;

// Goes over a record's shown fields in layout order, each once: a number,
// a counted text or a list of numbers or characters is one field; the
// fields of a nested layout, and of each block of a list of them, are
// fields in their own right. `leaf(name, value, meaning)` is called for
// each, and leaf.Enter(name, number) and leaf.Leave() around the fields of
// a nested layout (`number` counts the blocks of a list from 1; 0 for a
// block that is no list's).
template <class Leaf>
class FieldWalker {
 public:
  constexpr explicit FieldWalker(Leaf& leaf) : leaf_(leaf) {}

  template <class T>
  constexpr void Field(std::string_view name, T& value, const Meaning& meaning = Meaning::Plain) {
    Walk(name, value, meaning);
  }
  constexpr void Skip(std::size_t) {}

 private:
  template <class T>
  constexpr void Walk(std::string_view name, T& value, const Meaning& meaning) {
    if constexpr (IsCountedString<T> || !HasLayout<T>) {
      if constexpr (IsStdArray<T>) {
        if constexpr (HasLayout<typename T::value_type>) {
          for (std::size_t i = 0; i < value.size(); ++i) Nested(name, i + 1, value[i]);
          return;
        }
      }
      leaf_(name, value, meaning);
    } else {
      Nested(name, 0, value);
    }
  }
  // The fields of a nested layout, under "name." or, for block `number`
  // of a list, "nameN.".
  template <class T>
  constexpr void Nested(std::string_view name, std::size_t number, T& value) {
    leaf_.Enter(name, number);
    Layout(*this, value);
    leaf_.Leave();
  }

  Leaf& leaf_;
};

// Finds the place of the field `path` among a record's shown fields.
class PathFinder {
 public:
  constexpr explicit PathFinder(std::string_view path) : rest_(path) {}

  template <class T>
  constexpr void operator()(std::string_view name, const T&, const Meaning&) {
    if (!found_ && depth_ == matched_ && rest_ == name) {
      found_ = true;
      place_ = count_;
    }
    ++count_;
  }
  constexpr void Enter(std::string_view name, std::size_t number) {
    if (!found_ && depth_ == matched_) {
      std::string_view head = rest_;
      if (head.starts_with(name)) {
        head.remove_prefix(name.size());
        if (number > 0) head = WithoutNumber(head, number);
        if (head.starts_with('.')) {
          stack_[depth_] = rest_;
          rest_ = head.substr(1);
          ++matched_;
        }
      }
    }
    ++depth_;
  }
  constexpr void Leave() {
    --depth_;
    if (matched_ > depth_) {
      matched_ = depth_;
      rest_ = stack_[depth_];
    }
  }
  constexpr bool Found() const { return found_; }
  constexpr std::size_t Place() const { return place_; }
  constexpr std::size_t Count() const { return count_; }

 private:
  // `text` without the decimal `number` it begins with; "" when it does not.
  static constexpr std::string_view WithoutNumber(std::string_view text, std::size_t number) {
    std::size_t digits = 0;
    std::size_t value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
      value = value * 10 + static_cast<std::size_t>(text[digits] - '0');
      ++digits;
    }
    return digits > 0 && value == number ? text.substr(digits) : std::string_view();
  }

  std::string_view rest_;
  // What was left of the path outside each nested layout entered; layouts
  // nest two deep at most, and a deeper one fails the compile here.
  std::string_view stack_[4] = {};
  std::size_t depth_ = 0;
  std::size_t matched_ = 0;
  bool found_ = false;
  std::size_t place_ = 0;
  std::size_t count_ = 0;
};

}  // namespace field_lines_detail

// The place of the field `path` among the shown fields of Record, in
// layout order; a path the layout does not list fails the compile.
template <class Record>
consteval std::size_t FieldPlace(std::string_view path) {
  Record record{};
  field_lines_detail::PathFinder finder(path);
  field_lines_detail::FieldWalker<field_lines_detail::PathFinder> walker(finder);
  Layout(walker, record);
  if (!finder.Found()) throw "a report line names a field the layout does not list";
  return finder.Place();
}

// The place of field `field` of the nested layout at `block`.
template <class Record>
consteval std::size_t FieldPlace(std::string_view block, std::string_view field) {
  char path[96] = {};
  std::size_t length = 0;
  for (const char c : block) path[length++] = c;
  path[length++] = '.';
  for (const char c : field) path[length++] = c;
  return FieldPlace<Record>(std::string_view(path, length));
}

// How many shown fields Record has.
template <class Record>
consteval std::size_t FieldCount() {
  Record record{};
  field_lines_detail::PathFinder finder("");
  field_lines_detail::FieldWalker<field_lines_detail::PathFinder> walker(finder);
  Layout(walker, record);
  return finder.Count();
}

// A field of Record that a line shows: its path and its place.
template <class Record>
struct ShownField {
  std::string_view path;
  std::size_t place;

  consteval ShownField(const char* fieldPath)  // NOLINT: written as its path in the tables
      : path(fieldPath), place(FieldPlace<Record>(path)) {}
};

// A line of a label and the value of a field: the value follows the label
// directly.
template <class Record>
struct FieldLine {
  std::string_view label;
  ShownField<Record> field;
};

// The five labels of a security block's lines (a level and the flag sets A
// to D), each written unchanged, and the block they show.
struct SecurityLabels {
  std::string_view level;
  std::string_view flagsA;
  std::string_view flagsB;
  std::string_view flagsC;
  std::string_view flagsD;
};
template <class Record>
struct SecurityLines {
  std::string_view block;  // the path of the security block
  SecurityLabels labels;
  std::size_t level, flagsA, flagsB, flagsC, flagsD;  // the places of its fields

  consteval SecurityLines(std::string_view blockPath, const SecurityLabels& blockLabels)
      : block(blockPath),
        labels(blockLabels),
        level(FieldPlace<Record>(blockPath, "level")),
        flagsA(FieldPlace<Record>(blockPath, "flagsA")),
        flagsB(FieldPlace<Record>(blockPath, "flagsB")),
        flagsC(FieldPlace<Record>(blockPath, "flagsC")),
        flagsD(FieldPlace<Record>(blockPath, "flagsD")) {}
};

// The words of a label as a description names them: without the spaces
// that align it, its colon and the spaces after it.
constexpr std::string_view LabelWords(std::string_view label) {
  while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.remove_suffix(1);
  while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
  return label;
}

// The words of a label that is shown under another one, further in: the
// other's words up to its " - ", then its own ("Sysop flags    - " and
// "B flag"). A label that starts no further in than the other, or whose
// other has no " - " there, is its own words.
inline std::string ContinuedLabelWords(std::string_view above, std::string_view label) {
  const std::size_t start = label.find_first_not_of(' ');
  if (start != std::string_view::npos && start >= 2 && above.size() > start && above.substr(start - 2, 2) == "- " &&
      above.find_first_not_of(' ') < start) {
    return std::string(LabelWords(above.substr(0, start))) + " " + std::string(LabelWords(label));
  }
  return std::string(LabelWords(label));
}

// A field's report label as a description names it, by the field's path.
struct FieldLabel {
  std::string path;
  std::string words;
};

// The labels of a table of lines, in order; a line shown under the one
// before it, further in, continues that one's label (ContinuedLabelWords).
template <class Record>
void AddLabels(std::span<const FieldLine<Record>> lines, std::vector<FieldLabel>& labels) {
  std::string_view above;
  for (const FieldLine<Record>& line : lines) {
    const bool under = !above.empty() && line.label.find_first_not_of(' ') > above.find_first_not_of(' ');
    labels.push_back({std::string(line.field.path),
                      under ? ContinuedLabelWords(above, line.label) : std::string(LabelWords(line.label))});
    if (!under) above = line.label;
  }
}

// The labels of a security block's five lines: the flag sets B to D are
// shown under the A line, whose label they continue.
template <class Record>
void AddLabels(const SecurityLines<Record>& block, std::vector<FieldLabel>& labels) {
  const std::string path(block.block);
  const SecurityLabels& l = block.labels;
  labels.push_back({path + ".level", std::string(LabelWords(l.level))});
  labels.push_back({path + ".flagsA", std::string(LabelWords(l.flagsA))});
  labels.push_back({path + ".flagsB", ContinuedLabelWords(l.flagsA, l.flagsB)});
  labels.push_back({path + ".flagsC", ContinuedLabelWords(l.flagsA, l.flagsC)});
  labels.push_back({path + ".flagsD", ContinuedLabelWords(l.flagsA, l.flagsD)});
}

}  // namespace qbbs

// Builds a record's bytes from its JSON object: the reverse of
// RecordExporter over the same `Layout` list. Every value is checked against
// its field; each problem is added with its place and the record's bytes are
// then not to be used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "board/field_meaning.h"
#include "board/record_layout.h"
#include "qbbsconf/document/json_values.h"

namespace qbbs {

// Reads the values of one JSON object, each under its place in the document.
class ObjectReader {
 public:
  ObjectReader(const JsonValue& object, std::string place, Problems& problems)
      : members_(object.GetObject()),
        place_(std::move(place)),
        problems_(problems),
        used_(members_.MemberCount(), false) {}

  // The member `name` followed by `suffix`; nothing, with a problem, when it
  // is missing.
  const JsonValue* Required(std::string_view name, std::string_view suffix = {});
  // The member `name` followed by `suffix`; nothing when it is not given.
  const JsonValue* Optional(std::string_view name, std::string_view suffix = {});
  // A problem for every member that no Required or Optional asked for,
  // with the name asked for and not given that it is nearest to.
  void RejectUnknown();

  Place PlaceOf(std::string_view name, std::string_view suffix = {}) const { return Place(place_, name, suffix); }
  Problems& problems() { return problems_; }

 private:
  JsonValue::ConstObject members_;
  std::string place_;
  Problems& problems_;
  // The member after the last one asked for: a record's members are asked
  // for in the order that export writes them, so each is found at once.
  std::size_t next_ = 0;
  std::vector<bool> used_;
  std::size_t usedCount_ = 0;
  // The names asked for that the object does not give: what a member that
  // no one asks for may have been meant to be.
  std::vector<std::string> notGiven_;
};

// The stored integer of `value` for a field with `meaning` and the range min
// to max; nothing, with a problem at `place`, when it has none.
std::optional<long long> StoredInteger(const JsonValue& value, const Meaning& meaning, long long min, long long max,
                                       const Place& place, Problems& problems);
// The code page 437 bytes of a text value of at most `capacity` characters
// (`exact`: exactly that many).
std::optional<std::string> StoredText(const JsonValue& value, std::size_t capacity, bool exact, const Place& place,
                                      Problems& problems);
// The bytes of a hexadecimal value of at most `capacity` bytes.
std::optional<std::vector<std::uint8_t>> StoredHex(const JsonValue& value, std::size_t capacity, const Place& place,
                                                   Problems& problems);
void PutLittleEndian(std::span<std::uint8_t> out, long long value);
// The names of a nested layout's fields as a problem names them
// ("level and flagsA to flagsD").
std::string FieldNameList(std::span<const std::string_view> names);

// Collects the names of a layout's fields, in order.
class FieldNames {
 public:
  template <class T>
  void Field(std::string_view name, const T&, const Meaning& = Meaning::Plain) {
    names_.push_back(name);
  }
  void Skip(std::size_t) {}
  std::span<const std::string_view> Names() const { return names_; }

 private:
  std::vector<std::string_view> names_;
};

class RecordImporter {
 public:
  // `out` is the record's room, all zero, LayoutSize<Record>() bytes.
  RecordImporter(ObjectReader& in, std::span<std::uint8_t> out) : in_(in), out_(out) {}

  template <class T>
  void Field(std::string_view name, const T& type, const Meaning& meaning = Meaning::Plain) {
    Take(name, type, meaning, out_.subspan(offset_, StoredSize<T>));
    offset_ += StoredSize<T>;
  }

  void Skip(std::size_t count) {
    const std::string name = RegionName(offset_, count);
    if (const JsonValue* value = in_.Optional(name)) {
      if (auto bytes = StoredHex(*value, count, in_.PlaceOf(name), in_.problems())) {
        std::copy(bytes->begin(), bytes->end(), out_.begin() + static_cast<std::ptrdiff_t>(offset_));
      }
    }
    offset_ += count;
  }

 private:
  template <class T>
  requires std::is_integral_v<T>
  void Take(std::string_view name, const T&, const Meaning& meaning, std::span<std::uint8_t> out) {
    const JsonValue* value = in_.Required(name);
    if (!value) return;
    TakeInteger<T>(*value, meaning, in_.PlaceOf(name), out);
  }

  template <class T>
  void TakeInteger(const JsonValue& value, const Meaning& meaning, const Place& place, std::span<std::uint8_t> out) {
    if (auto stored = StoredInteger(value, meaning, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), place,
                                    in_.problems())) {
      PutLittleEndian(out, *stored);
    }
  }

  // A counted text: its length byte and its characters go where the text's
  // own layout places them.
  template <std::size_t N>
  void Take(std::string_view name, const CountedString<N>&, const Meaning&, std::span<std::uint8_t> out) {
    constexpr std::size_t LengthAt = LayoutOffset<CountedString<N>>("length");
    constexpr std::size_t CharsAt = LayoutOffset<CountedString<N>>("chars");
    std::uint8_t& storedLength = out[LengthAt];
    const std::span<std::uint8_t> chars = out.subspan(CharsAt, N);
    const JsonValue* value = in_.Required(name);
    const JsonValue* length = in_.Optional(name, "Length");
    const JsonValue* bytes = in_.Optional(name, "Bytes");
    if (bytes) {
      if (auto room = StoredHex(*bytes, N, in_.PlaceOf(name, "Bytes"), in_.problems())) {
        std::copy(room->begin(), room->end(), chars.begin());
      }
    }
    std::optional<std::string> text;
    if (value) text = StoredText(*value, N, false, in_.PlaceOf(name), in_.problems());
    if (text) {
      std::copy(text->begin(), text->end(), chars.begin());
      storedLength = static_cast<std::uint8_t>(text->size());
    }
    if (length) {
      // Only a damaged length, one past the field's room, is kept apart.
      if (auto stored =
              StoredInteger(*length, Meaning::Plain, N + 1, 255, in_.PlaceOf(name, "Length"), in_.problems())) {
        storedLength = static_cast<std::uint8_t>(*stored);
      }
    }
  }

  // A field with a layout of its own (a security block): an object of its
  // fields.
  template <class T>
  requires HasLayout<T>
  void Take(std::string_view name, const T&, const Meaning&, std::span<std::uint8_t> out) {
    const JsonValue* value = in_.Required(name);
    if (!value) return;
    T fields{};
    if (!value->IsObject()) {
      FieldNames names;
      Layout(names, fields);
      in_.problems().Add(in_.PlaceOf(name).Text(),
                         "expected an object of " + FieldNameList(names.Names()) + ", found " + Described(*value));
      return;
    }
    ObjectReader object(*value, in_.PlaceOf(name).Text(), in_.problems());
    RecordImporter nested(object, out);
    Layout(nested, fields);
    object.RejectUnknown();
  }

  template <std::size_t N>
  void Take(std::string_view name, const std::array<char, N>&, const Meaning&, std::span<std::uint8_t> out) {
    const JsonValue* value = in_.Required(name);
    if (!value) return;
    if (auto text = StoredText(*value, N, true, in_.PlaceOf(name), in_.problems())) {
      std::copy(text->begin(), text->end(), out.begin());
    }
  }

  template <std::size_t N>
  void Take(std::string_view name, const std::array<std::uint8_t, N>&, const Meaning&, std::span<std::uint8_t> out) {
    const JsonValue* value = in_.Required(name);
    if (!value) return;
    if (auto bytes = StoredHex(*value, N, in_.PlaceOf(name), in_.problems())) {
      std::copy(bytes->begin(), bytes->end(), out.begin());
    }
  }

  template <class T, std::size_t N>
  void Take(std::string_view name, const std::array<T, N>& values, const Meaning& meaning,
            std::span<std::uint8_t> out) {
    constexpr std::size_t Size = StoredSize<T>;
    if constexpr (std::is_integral_v<T>) {
      const JsonValue* list = in_.Required(name);
      if (!list) return;
      if (!list->IsArray() || list->Size() != N) {
        in_.problems().Add(in_.PlaceOf(name).Text(),
                           "expected a list of " + std::to_string(N) + " numbers, found " +
                               (list->IsArray() ? std::to_string(list->Size()) + " entries" : Described(*list)));
        return;
      }
      for (std::size_t i = 0; i < N; ++i) {
        TakeInteger<T>((*list)[static_cast<rapidjson::SizeType>(i)], meaning, in_.PlaceOf(name).Entry(i),
                       out.subspan(i * Size, Size));
      }
    } else {
      for (std::size_t i = 0; i < N; ++i) {
        Take(std::string(name) + std::to_string(i + 1), values[i], meaning, out.subspan(i * Size, Size));
      }
    }
  }

  ObjectReader& in_;
  std::span<std::uint8_t> out_;
  std::size_t offset_ = 0;
};

// The bytes of the record that `object` describes, at `place`; nothing, with
// the problems added, when it describes none. A member `besides`, when
// given, is no field and is passed over.
template <class Record>
std::optional<std::vector<std::uint8_t>> ImportRecord(const JsonValue& object, const std::string& place,
                                                      Problems& problems, std::string_view besides = {}) {
  if (!object.IsObject()) {
    problems.Add(place, "expected an object of fields, found " + Described(object));
    return std::nullopt;
  }
  const std::size_t before = problems.Lines().size();
  std::vector<std::uint8_t> bytes(LayoutSize<Record>(), 0);
  ObjectReader reader(object, place, problems);
  if (!besides.empty()) reader.Optional(besides);
  RecordImporter importer(reader, bytes);
  Record layoutOnly{};
  Layout(importer, layoutOnly);
  reader.RejectUnknown();
  if (problems.Lines().size() != before) return std::nullopt;
  return bytes;
}

}  // namespace qbbs

// Writes a decoded record as a JSON object: the printer that is swapped in
// for the decoder over a record's `Layout` list. Every named field appears
// under its layout name, in record order; what the fields do not show (the
// bytes no field names, a text field's bytes past its text, a damaged length
// byte) is kept beside them, and only where it is not all zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "qbbsconf/cp437.h"
#include "qbbsconf/field_meanings.h"
#include "qbbsconf/json_values.h"
#include "board/record_layout.h"
#include "common/renderers.h"

namespace qbbs {

// The JSON value of a stored integer with the meaning `meaning` (nothing: a
// plain number).
Json IntegerValue(const FieldMeaning* meaning, long long value);

class RecordExporter {
 public:
  // `bytes` are the stored bytes the record was decoded from.
  RecordExporter(Json& out, std::span<const std::uint8_t> bytes, std::span<const FieldMeaning> meanings)
      : out_(out), bytes_(bytes), meanings_(meanings) {}

  template <class T>
  void Field(std::string_view name, const T& value) {
    Put(std::string(name), value);
    offset_ += StoredSize<T>;
  }

  void Skip(std::size_t count) {
    const auto region = WithoutTrailingZeros(bytes_.subspan(offset_, count));
    if (!region.empty()) out_[RegionName(offset_, count)] = HexOf(region);
    offset_ += count;
  }

 private:
  template <class T>
    requires std::is_integral_v<T>
  void Put(const std::string& name, T value) {
    out_[name] = IntegerValue(FindMeaning(meanings_, name), value);
  }

  template <std::size_t N>
  void Put(const std::string& name, const CountedString<N>& text) {
    const std::string_view shown = text.Text();
    out_[name] = cp437::ToUtf8(shown);
    if (text.length > N) out_[name + "Length"] = text.length;
    const auto room = std::span(reinterpret_cast<const std::uint8_t*>(text.chars.data()), N);
    if (!AllZero(room.subspan(shown.size()))) out_[name + "Bytes"] = HexOf(WithoutTrailingZeros(room));
  }

  void Put(const std::string& name, const SecurityBlock& block) {
    Json& object = out_[name] = Json::object();
    object["level"] = block.level;
    object["flagsA"] = FlagBitsText(block.flagsA);
    object["flagsB"] = FlagBitsText(block.flagsB);
    object["flagsC"] = FlagBitsText(block.flagsC);
    object["flagsD"] = FlagBitsText(block.flagsD);
  }

  // Characters stored one per byte with no length: the text of all of them.
  template <std::size_t N>
  void Put(const std::string& name, const std::array<char, N>& chars) {
    out_[name] = cp437::ToUtf8({chars.data(), N});
  }

  // Bytes that mean nothing to the reports: hexadecimal, trailing zeros left out.
  template <std::size_t N>
  void Put(const std::string& name, const std::array<std::uint8_t, N>& bytes) {
    out_[name] = HexOf(WithoutTrailingZeros(bytes));
  }

  // Numbers as a list; blocks as numbered fields (security1, security2, ...),
  // the names such blocks have when they are separate fields.
  template <class T, std::size_t N>
  void Put(const std::string& name, const std::array<T, N>& values) {
    if constexpr (std::is_integral_v<T>) {
      Json list = Json::array();
      for (T value : values) list.push_back(IntegerValue(FindMeaning(meanings_, name), value));
      out_[name] = std::move(list);
    } else {
      for (std::size_t i = 0; i < N; ++i) Put(name + std::to_string(i + 1), values[i]);
    }
  }

  Json& out_;
  std::span<const std::uint8_t> bytes_;
  std::span<const FieldMeaning> meanings_;
  std::size_t offset_ = 0;
};

// The JSON object of the record stored in `bytes` (LayoutSize<Record>() of them).
template <class Record>
Json ExportRecord(std::span<const std::uint8_t> bytes) {
  Record record = DecodeRecord<Record>(bytes);
  Json object = Json::object();
  RecordExporter exporter(object, bytes, FieldMeanings(static_cast<const Record*>(nullptr)));
  Layout(exporter, record);
  return object;
}

}  // namespace qbbs

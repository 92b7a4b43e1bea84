// Writes a decoded record as a JSON object: the printer that is swapped in
// for the decoder over a record's `Layout` list. Every named field appears
// under its layout name, in record order; what the fields do not show (the
// bytes no field names, a text field's bytes past its text, a damaged length
// byte) is kept beside them, and only where it is not all zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "board/field_meaning.h"
#include "board/record_layout.h"
#include "common/renderers.h"
#include "qbbsconf/document/cp437.h"
#include "qbbsconf/document/document_shape.h"
#include "qbbsconf/document/document_writer.h"
#include "qbbsconf/document/json_values.h"

namespace qbbs {

// Writes the value of a stored integer with the meaning `meaning`.
void WriteInteger(DocumentWriter& out, const Meaning& meaning, long long value);

class RecordExporter {
 public:
  // `bytes` are the stored bytes the record was decoded from.
  RecordExporter(DocumentWriter& out, std::span<const std::uint8_t> bytes) : out_(out), bytes_(bytes) {}

  template <class T>
  void Field(std::string_view name, const T& value, const Meaning& meaning = Meaning::Plain) {
    Put(name, value, meaning, bytes_.subspan(offset_, StoredSize<T>));
    offset_ += StoredSize<T>;
  }

  void Skip(std::size_t count) {
    const auto region = WithoutTrailingZeros(bytes_.subspan(offset_, count));
    if (!region.empty()) {
      out_.Name(RegionName(offset_, count));
      out_.Hex(region);
    }
    offset_ += count;
  }

 private:
  // Each Put writes a field of the record, given its value, its meaning and
  // the bytes it was decoded from.
  using Stored = std::span<const std::uint8_t>;

  template <class T>
  requires std::is_integral_v<T>
  void Put(std::string_view name, T value, const Meaning& meaning, Stored) {
    out_.Name(name);
    WriteInteger(out_, meaning, value);
  }

  // A counted text: its text; its room, the stored characters where the
  // text's own layout places them.
  template <std::size_t N>
  void Put(std::string_view name, const CountedString<N>& text, const Meaning&, Stored stored) {
    const std::string_view shown = text.Text();
    out_.Name(name);
    out_.Text(cp437::ToUtf8(shown));
    if (text.length > N) {
      out_.Name(std::string(name) + "Length");
      out_.Integer(text.length);
    }
    const Stored room = stored.subspan(LayoutOffset<CountedString<N>>("chars"), N);
    if (!AllZero(room.subspan(shown.size()))) {
      out_.Name(std::string(name) + "Bytes");
      out_.Hex(WithoutTrailingZeros(room));
    }
  }

  // A field with a layout of its own (a security block): an object of its
  // fields on one line.
  template <class T>
  requires HasLayout<T>
  void Put(std::string_view name, const T& value, const Meaning&, Stored stored) {
    out_.Name(name);
    out_.OpenObject(true);
    RecordExporter nested(out_, stored);
    T fields = value;  // a Layout lists the fields of a record it may change
    Layout(nested, fields);
    out_.Close();
  }

  // Characters stored one per byte with no length: the text of all of them.
  template <std::size_t N>
  void Put(std::string_view name, const std::array<char, N>& chars, const Meaning&, Stored) {
    out_.Name(name);
    out_.Text(cp437::ToUtf8({chars.data(), N}));
  }

  // Bytes that mean nothing to the reports: hexadecimal, trailing zeros left out.
  template <std::size_t N>
  void Put(std::string_view name, const std::array<std::uint8_t, N>& bytes, const Meaning&, Stored) {
    out_.Name(name);
    out_.Hex(WithoutTrailingZeros(bytes));
  }

  // Numbers as a list; blocks as numbered fields (security1, security2, ...),
  // the names such blocks have when they are separate fields.
  template <class T, std::size_t N>
  void Put(std::string_view name, const std::array<T, N>& values, const Meaning& meaning, Stored stored) {
    if constexpr (std::is_integral_v<T>) {
      out_.Name(name);
      out_.OpenList(true);
      for (T value : values) WriteInteger(out_, meaning, value);
      out_.Close();
    } else {
      constexpr std::size_t Size = StoredSize<T>;
      for (std::size_t i = 0; i < N; ++i) {
        Put(std::string(name) + std::to_string(i + 1), values[i], meaning, stored.subspan(i * Size, Size));
      }
    }
  }

  DocumentWriter& out_;
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// Writes the object of the record stored in `bytes` (LayoutSize<Record>() of
// them); `number`, when not 0, is its first member.
template <class Record>
void ExportRecord(DocumentWriter& out, std::span<const std::uint8_t> bytes, int number = 0) {
  Record record = DecodeRecord<Record>(bytes);
  out.OpenObject();
  if (number != 0) {
    out.Name(NumberMember);
    out.Integer(number);
  }
  RecordExporter exporter(out, bytes);
  Layout(exporter, record);
  out.Close();
}

}  // namespace qbbs

// The small pieces the record visitors share: the JSON value of a read
// document, hexadecimal bytes, and the list of problems an import finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <rapidjson/document.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qbbs {

// A value of a document as RapidJSON reads it: objects keep their members
// in the document's order, a member given twice included.
using JsonValue = rapidjson::Value;

// The text of a string value, which may hold NUL characters.
inline std::string_view TextOf(const JsonValue& value) { return {value.GetString(), value.GetStringLength()}; }

// The end of a text, as a RapidJSON writer fills it: straight in, since the
// packaged RapidJSON's string buffer starts its stack from a null pointer.
struct TextAppender {
  using Ch = char;
  std::string& text;
  void Put(char c) { text.push_back(c); }
  void Flush() {}
};

// `bytes` without its trailing zero bytes.
std::span<const std::uint8_t> WithoutTrailingZeros(std::span<const std::uint8_t> bytes);
bool AllZero(std::span<const std::uint8_t> bytes);
// The bytes of a text of hexadecimal digit pairs (either case); nothing for
// any other text.
std::optional<std::vector<std::uint8_t>> BytesOfHex(std::string_view hex);
// Whether BytesOfHex gives bytes for `hex`.
bool IsHex(std::string_view hex);
// Whether every character of `text` is a hexadecimal digit.
bool AllHexDigits(std::string_view text);

// The length of the valid UTF-8 sequence at the start of `bytes`, which is
// not empty; 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view bytes);

// The name under which bytes that no field names are kept: "bytes136to147".
std::string RegionName(std::size_t offset, std::size_t count);

// How a value is named in a problem: "a string", "an object", "the number 1.5".
std::string Described(const JsonValue& value);
// A text as a problem quotes it, between double quotes.
std::string Quoted(std::string_view text);

// Where a value stands in a document ("message area 5, security1, level",
// "message area 5, days, entry 2"), put into words only when a problem names
// it: most values have none. It refers to the texts it is made of.
class Place {
 public:
  Place(const char* whole) : parent_(whole) {}
  Place(std::string_view whole) : parent_(whole) {}
  Place(const std::string& whole) : parent_(whole) {}
  // The member `name` followed by `suffix` ("Length") of the value at `parent`.
  Place(std::string_view parent, std::string_view name, std::string_view suffix = {})
      : parent_(parent), name_(name), suffix_(suffix), member_(true) {}
  // Entry `entry` (from 0) of the list at this place.
  Place Entry(std::size_t entry) const {
    Place place = *this;
    place.entry_ = entry;
    return place;
  }
  std::string Text() const;

 private:
  std::string_view parent_, name_, suffix_;
  bool member_ = false;
  std::optional<std::size_t> entry_;
};

// The problems an import found, each a line "place: what is wrong".
class Problems {
 public:
  void Add(std::string_view place, std::string_view message);
  bool Empty() const { return lines_.empty(); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace qbbs

// The small pieces the record visitors share: the JSON type, hexadecimal
// bytes, and the list of problems an import finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qbbs {

// Objects keep their members in the order they were added, so that a
// document lists the fields in record order.
using Json = nlohmann::ordered_json;

// Two lower-case hexadecimal digits per byte.
std::string HexOf(std::span<const std::uint8_t> bytes);
// `bytes` without its trailing zero bytes.
std::span<const std::uint8_t> WithoutTrailingZeros(std::span<const std::uint8_t> bytes);
bool AllZero(std::span<const std::uint8_t> bytes);
// The bytes of a text of hexadecimal digit pairs (either case); nothing for
// any other text.
std::optional<std::vector<std::uint8_t>> BytesOfHex(std::string_view hex);
// Whether BytesOfHex gives bytes for `hex`.
bool IsHex(std::string_view hex);

// The name under which bytes that no field names are kept: "bytes136to147".
std::string RegionName(std::size_t offset, std::size_t count);

// How a value is named in a problem: "a string", "an object", "the number 1.5".
std::string Described(const Json& value);
// A text as a problem quotes it, between double quotes.
std::string Quoted(std::string_view text);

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

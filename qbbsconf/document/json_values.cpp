#include "qbbsconf/document/json_values.h"

#include <algorithm>
#include <array>

namespace qbbs {

std::span<const std::uint8_t> WithoutTrailingZeros(std::span<const std::uint8_t> bytes) {
  std::size_t size = bytes.size();
  while (size > 0 && bytes[size - 1] == 0) --size;
  return bytes.first(size);
}

bool AllZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

namespace {

// The value of each hexadecimal digit, NotADigit for a character that is none.
constexpr std::uint8_t NotADigit = 16;
constexpr std::array<std::uint8_t, 256> DigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(NotADigit);
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<std::uint8_t>(d);
  for (int d = 0; d < 6; ++d) {
    values['a' + d] = static_cast<std::uint8_t>(10 + d);
    values['A' + d] = static_cast<std::uint8_t>(10 + d);
  }
  return values;
}();

}  // namespace

std::optional<std::vector<std::uint8_t>> BytesOfHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(hex.size() / 2);
  unsigned invalid = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t high = DigitValues[static_cast<unsigned char>(hex[2 * i])];
    const std::uint8_t low = DigitValues[static_cast<unsigned char>(hex[2 * i + 1])];
    invalid |= (high | low) & NotADigit;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | (low & 15));
  }
  if (invalid != 0) return std::nullopt;
  return bytes;
}

bool AllHexDigits(std::string_view text) {
  unsigned invalid = 0;
  for (char c : text) invalid |= DigitValues[static_cast<unsigned char>(c)] & NotADigit;
  return invalid == 0;
}

bool IsHex(std::string_view hex) { return hex.size() % 2 == 0 && AllHexDigits(hex); }

std::string RegionName(std::size_t offset, std::size_t count) {
  return "bytes" + std::to_string(offset) + "to" + std::to_string(offset + count - 1);
}

std::string Described(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::null:
      return "null";
    default:
      return "the number " + value.dump();
  }
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  return quoted.append(1, '"').append(text).append(1, '"');
}

std::string Place::Text() const {
  std::string text(parent_);
  if (member_) text.append(", ").append(name_).append(suffix_);
  if (entry_) text.append(", entry ").append(std::to_string(*entry_));
  return text;
}

void Problems::Add(std::string_view place, std::string_view message) {
  std::string line(place);
  line.append(": ").append(message);
  lines_.push_back(std::move(line));
}

}  // namespace qbbs

#include "qbbsconf/document/json_values.h"

#include <algorithm>
#include <array>
#include <rapidjson/writer.h>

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

std::size_t Utf8SequenceLength(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the range of the byte after the lead
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong form
    if (lead == 0xed) high = 0x9f;  // no surrogate
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

std::string RegionName(std::size_t offset, std::size_t count) {
  return "bytes" + std::to_string(offset) + "to" + std::to_string(offset + count - 1);
}

std::string Described(const JsonValue& value) {
  switch (value.GetType()) {
    case rapidjson::kObjectType:
      return "an object";
    case rapidjson::kArrayType:
      return "a list";
    case rapidjson::kStringType:
      return "a text";
    case rapidjson::kTrueType:
      return "true";
    case rapidjson::kFalseType:
      return "false";
    case rapidjson::kNullType:
      return "null";
    default:
      break;
  }
  if (value.IsUint64()) return "the number " + std::to_string(value.GetUint64());
  if (value.IsInt64()) return "the number " + std::to_string(value.GetInt64());
  std::string text = "the number ";
  TextAppender out{text};
  rapidjson::Writer<TextAppender> writer(out);
  writer.Double(value.GetDouble());
  return text;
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

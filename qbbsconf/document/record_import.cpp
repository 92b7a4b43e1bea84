#include "qbbsconf/document/record_import.h"

#include <algorithm>
#include <cstdio>

#include "board/code_tables.h"
#include "qbbsconf/document/cp437.h"
#include "qbbsconf/document/nearest_name.h"

namespace qbbs {

const JsonValue* ObjectReader::Required(std::string_view name, std::string_view suffix) {
  const JsonValue* value = Optional(name, suffix);
  if (!value) problems_.Add(PlaceOf(name, suffix).Text(), "missing");
  return value;
}

const JsonValue* ObjectReader::Optional(std::string_view name, std::string_view suffix) {
  const auto named = [&](std::string_view key) {
    return key.size() == name.size() + suffix.size() && key.starts_with(name) && key.ends_with(suffix);
  };
  const std::size_t count = members_.MemberCount();
  // From the member after the last one found, then from the first.
  for (std::size_t looked = 0; looked < count; ++looked) {
    const std::size_t at = (next_ + looked) % count;
    const auto& member = members_.MemberBegin()[static_cast<std::ptrdiff_t>(at)];
    if (!named(TextOf(member.name))) continue;
    next_ = at + 1;
    if (!used_[at]) ++usedCount_;
    used_[at] = true;
    return &member.value;
  }
  notGiven_.push_back(std::string(name).append(suffix));
  return nullptr;
}

void ObjectReader::RejectUnknown() {
  if (usedCount_ == members_.MemberCount()) return;
  const std::vector<std::string_view> notGiven(notGiven_.begin(), notGiven_.end());
  for (std::size_t at = 0; at < members_.MemberCount(); ++at) {
    if (!used_[at]) {
      const std::string_view name = TextOf(members_.MemberBegin()[static_cast<std::ptrdiff_t>(at)].name);
      problems_.Add(PlaceOf(name).Text(), "no such field" + DidYouMean(name, notGiven));
    }
  }
}

namespace {

std::string CodeNameList(std::span<const std::string_view> names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
    list += names[i];
  }
  return list;
}

std::string Expected(const Meaning& meaning, long long min, long long max) {
  if (meaning.kind == Meaning::Kind::Boolean) return "true or false";
  if (meaning.kind == Meaning::Kind::Code) return CodeNameList(meaning.codeNames) + ", or a number";
  if (meaning.kind == Meaning::Kind::Days) return "a list of day names";
  return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

std::optional<long long> DayBits(const JsonValue& days, const Place& place, Problems& problems) {
  long long bits = 0;
  for (const JsonValue& day : days.GetArray()) {
    std::size_t bit = 0;
    while (bit < std::size(DayNames) && !(day.IsString() && TextOf(day) == DayNames[bit])) ++bit;
    if (bit == std::size(DayNames)) {
      problems.Add(place.Text(), (day.IsString() ? Quoted(TextOf(day)) : Described(day)) +
                                     " is no day; the names are Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, "
                                     "Saturday and Bit7");
      return std::nullopt;
    }
    bits |= 1LL << bit;
  }
  return bits;
}

// The flag set of an eight-character text of "X" (set) and "-" (clear),
// flag 1 first.
std::optional<std::uint8_t> FlagSetOf(const JsonValue& value, const Place& place, Problems& problems) {
  if (value.IsString()) {
    const std::string_view text = TextOf(value);
    std::uint8_t flags = 0;
    bool valid = text.size() == 8;
    for (std::size_t bit = 0; valid && bit < 8; ++bit) {
      if (text[bit] == 'X') flags = static_cast<std::uint8_t>(flags | 1u << bit);
      valid = text[bit] == 'X' || text[bit] == '-';
    }
    if (valid) return flags;
  }
  problems.Add(place.Text(), "expected eight flags, each X or -, found " +
                                 (value.IsString() ? Quoted(TextOf(value)) : Described(value)));
  return std::nullopt;
}

}  // namespace

std::optional<long long> StoredInteger(const JsonValue& value, const Meaning& meaning, long long min, long long max,
                                       const Place& place, Problems& problems) {
  using Kind = Meaning::Kind;
  // A flag set is only ever written as its flags, never as a number.
  if (meaning.kind == Kind::Flags) return FlagSetOf(value, place, problems);
  if (meaning.kind == Kind::Boolean && value.IsBool()) return value.GetBool() ? 1 : 0;
  if (meaning.kind == Kind::Code && value.IsString()) {
    const std::string_view name = TextOf(value);
    for (std::size_t code = 0; code < meaning.codeNames.size(); ++code) {
      if (meaning.codeNames[code] == name) return static_cast<long long>(code);
    }
    problems.Add(place.Text(), Quoted(name) + " is none of " + CodeNameList(meaning.codeNames));
    return std::nullopt;
  }
  if (meaning.kind == Kind::Days && value.IsArray()) return DayBits(value, place, problems);
  if (value.IsUint64() && value.GetUint64() > static_cast<std::uint64_t>(max)) {
    problems.Add(place.Text(), std::to_string(value.GetUint64()) + ", at most " + std::to_string(max));
    return std::nullopt;
  }
  if (value.IsInt64() || value.IsUint64()) {
    // Within max, so an unsigned number fits too.
    const auto number = value.IsInt64() ? value.GetInt64() : static_cast<std::int64_t>(value.GetUint64());
    if (number < min) {
      problems.Add(place.Text(), std::to_string(number) + ", at least " + std::to_string(min));
      return std::nullopt;
    }
    if (number > max) {
      problems.Add(place.Text(), std::to_string(number) + ", at most " + std::to_string(max));
      return std::nullopt;
    }
    return number;
  }
  problems.Add(place.Text(), "expected " + Expected(meaning, min, max) + ", found " + Described(value));
  return std::nullopt;
}

std::optional<std::string> StoredText(const JsonValue& value, std::size_t capacity, bool exact, const Place& place,
                                      Problems& problems) {
  if (!value.IsString()) {
    problems.Add(place.Text(), "expected a text, found " + Described(value));
    return std::nullopt;
  }
  const std::string_view text = TextOf(value);
  const cp437::Encoded encoded = cp437::FromUtf8(text);
  if (encoded.failure) {
    char codePoint[16];
    std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(encoded.failure->codePoint));
    problems.Add(place.Text(), "character " + std::to_string(encoded.failure->position) + " (" + codePoint +
                                   ") is not in code page 437");
    return std::nullopt;
  }
  const std::size_t count = encoded.bytes.size();
  if (exact ? count != capacity : count > capacity) {
    problems.Add(place.Text(), std::to_string(count) + " characters, " + (exact ? "exactly " : "at most ") +
                                   std::to_string(capacity));
    return std::nullopt;
  }
  return encoded.bytes;
}

std::optional<std::vector<std::uint8_t>> StoredHex(const JsonValue& value, std::size_t capacity, const Place& place,
                                                   Problems& problems) {
  if (!value.IsString()) {
    problems.Add(place.Text(), "expected hexadecimal bytes, found " + Described(value));
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> bytes = BytesOfHex(TextOf(value));
  if (!bytes) {
    problems.Add(place.Text(), "expected hexadecimal bytes, two digits each");
    return std::nullopt;
  }
  if (bytes->size() > capacity) {
    problems.Add(place.Text(), std::to_string(bytes->size()) + " bytes, at most " + std::to_string(capacity));
    return std::nullopt;
  }
  return bytes;
}

void PutLittleEndian(std::span<std::uint8_t> out, long long value) {
  const auto bits = static_cast<unsigned long long>(value);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::string FieldNameList(std::span<const std::string_view> names) {
  // Names that differ only in a last character that counts up ("flagsA",
  // "flagsB", ...) are given as a range when there are three or more.
  const auto follows = [](std::string_view name, std::string_view previous) {
    return name.size() == previous.size() && !name.empty() &&
           name.substr(0, name.size() - 1) == previous.substr(0, previous.size() - 1) &&
           name.back() == previous.back() + 1;
  };
  std::vector<std::string> parts;
  for (std::size_t first = 0; first < names.size();) {
    std::size_t last = first;
    while (last + 1 < names.size() && follows(names[last + 1], names[last])) ++last;
    if (last - first >= 2) {
      parts.push_back(std::string(names[first]) + " to " + std::string(names[last]));
    } else {
      last = first;
      parts.push_back(std::string(names[first]));
    }
    first = last + 1;
  }
  std::string list;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) list += i + 1 == parts.size() ? " and " : ", ";
    list += parts[i];
  }
  return list;
}

}  // namespace qbbs

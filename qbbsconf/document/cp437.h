// Code page 437, the character set of the stored texts, to and from UTF-8.
// Bytes 0 to 127 are the ASCII characters (control codes included), bytes 128
// to 255 the letters, symbols and box-drawing characters of the IBM PC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qbbs::cp437 {

// The character of a code page 437 byte; every byte has one.
char32_t CharacterOf(std::uint8_t byte);

// The UTF-8 text of code page 437 bytes; every byte has a character.
std::string ToUtf8(std::string_view bytes);

// The first character of a UTF-8 text that code page 437 has no byte for.
struct Unrepresentable {
  char32_t codePoint = 0;
  std::size_t position = 0;  // counting characters from 1
};

// The code page 437 bytes of a UTF-8 text, or the first character that has
// none. `text` must be valid UTF-8 (the JSON parser checks it).
struct Encoded {
  std::string bytes;
  std::optional<Unrepresentable> failure;
};
Encoded FromUtf8(std::string_view text);

}  // namespace qbbs::cp437

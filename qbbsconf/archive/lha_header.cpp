#include "qbbsconf/archive/lha_header.h"

#include <string_view>

#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/methods/little_endian.h"

namespace qbbs {
namespace {

// What liblhasa reads before it knows a header's level: the level is the
// byte at offset 20, a level 0 or 1 header's name length the one after it.
constexpr std::size_t CommonHeaderSize = 22;
// The shortest header of each level, with an empty name.
constexpr std::size_t Level0MinimumSize = 22;
constexpr std::size_t Level1MinimumSize = 25;
constexpr std::size_t Level2MinimumSize = 26;

}  // namespace

bool IsLhaMethodName(std::span<const std::uint8_t> name) {
  if (name.size() < 5 || name[0] != '-' || name[4] != '-') return false;
  const char family[2] = {static_cast<char>(name[1]), static_cast<char>(name[2])};
  const std::uint8_t kind = name[3];
  const bool digitOrLetter = (kind >= '0' && kind <= '9') || (kind >= 'a' && kind <= 'z');
  if (std::string_view(family, 2) == "lh") return digitOrLetter;
  if (std::string_view(family, 2) == "lz") return kind == '4' || kind == '5' || kind == 's';
  if (std::string_view(family, 2) == "pm") return kind >= '0' && kind <= '9';
  return false;
}

std::string LhaFirstHeaderProblem(std::span<const std::uint8_t> head) {
  if (head.size() < CommonHeaderSize) return "the archive ends within its first header";
  switch (head[20]) {
    case 0:
    case 1: {
      const std::size_t size = head[0];
      const std::size_t nameSize = head[21];
      const std::size_t minimum = head[20] == 0 ? Level0MinimumSize : Level1MinimumSize;
      if (size < minimum || minimum + nameSize > size) return "its size does not hold its fields";
      if (head.size() < size + 2) return {};
      unsigned sum = 0;
      for (std::size_t i = 2; i < size + 2; ++i) sum += head[i];
      return (sum & 0xFFu) == head[1] ? "" : "its checksum does not match";
    }
    case 2:
      return Little16(head, 0) >= Level2MinimumSize ? "" : "its size does not hold its fields";
    case 3:
      return Little16(head, 0) == 4 ? "" : "its size fields are not 4 bytes";  // the size of its length fields
    default:
      return "header level " + std::to_string(head[20]) + ", which no LHA archiver writes";
  }
}

bool HasLhaSignature(std::span<const std::uint8_t> head) {
  return head.size() >= 7 && IsLhaMethodName(head.subspan(2, 5));
}

std::optional<std::size_t> LhaAfterProgram(std::span<const std::uint8_t> head) {
  if (!DosProgramImageSize(head)) return std::nullopt;
  for (std::size_t at = 2; head.size() >= at + CommonHeaderSize; ++at) {
    const std::span<const std::uint8_t> rest = head.subspan(at);
    if (!HasLhaSignature(rest) || (rest[20] != 0 && rest[20] != 1)) continue;
    // A checksum of the header whole in `head` that holds.
    if (head.size() >= at + rest[0] + 2 && LhaFirstHeaderProblem(rest.first(rest[0] + 2)).empty()) return at;
  }
  return std::nullopt;
}

}  // namespace qbbs

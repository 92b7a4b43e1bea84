#include "qbbsconf/archive/zip_directory.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "qbbsconf/archive/methods/little_endian.h"

namespace qbbs {
namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t Zip64EndSignature = 0x06064b50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t EndSize = 22;
constexpr std::size_t Zip64EndSize = 56;
constexpr std::size_t Zip64LocatorSize = 20;
constexpr std::uint16_t Zip64ExtraId = 0x0001;
// The end record's comment is at most this long, so the record lies within
// the last EndSize + MaxComment bytes.
constexpr std::size_t MaxComment = 0xffff;

std::string At(std::uint64_t offset) { return "at byte " + std::to_string(offset); }

// Where the central directory lies, as the end records give it.
struct DirectoryPlace {
  std::uint64_t start = 0;  // in the input
  std::uint64_t size = 0;
  std::uint64_t entries = 0;
  // What to add to the offsets the records give: the bytes that come
  // before the archive proper, a self-extracting program's code.
  std::uint64_t shift = 0;
};

struct Found {
  std::optional<DirectoryPlace> place;
  std::string problem;
};

// The ZIP64 end record the locator just before the end record points to,
// when there is one: it then gives the directory's place instead.
Found Zip64Place(InputReader& input, std::uint64_t endAt) {
  std::array<std::uint8_t, Zip64LocatorSize> locator{};
  if (endAt < Zip64LocatorSize || !input.Read(endAt - Zip64LocatorSize, locator) ||
      LittleEndian(locator, 0, 4) != Zip64LocatorSignature) {
    return {};
  }
  const std::uint64_t locatorAt = endAt - Zip64LocatorSize;
  if (LittleEndian(locator, 16, 4) > 1) return {{}, "a part of a multi-volume ZIP archive, not read"};
  // The record lies just before its locator unless it has data of its own.
  const std::uint64_t recorded = LittleEndian(locator, 8, 8);
  std::array<std::uint8_t, Zip64EndSize> record{};
  std::uint64_t recordAt = recorded;
  if (!input.Read(recordAt, record) || LittleEndian(record, 0, 4) != Zip64EndSignature) {
    recordAt = locatorAt >= Zip64EndSize ? locatorAt - Zip64EndSize : 0;
    if (!input.Read(recordAt, record) || LittleEndian(record, 0, 4) != Zip64EndSignature) {
      return {{}, "no ZIP64 end of central directory record where its locator " + At(locatorAt) + " points"};
    }
  }
  if (recordAt < recorded) return {{}, "the ZIP64 end of central directory record " + At(recordAt) + " is damaged"};
  const std::uint64_t shift = recordAt - recorded;
  DirectoryPlace place{LittleEndian(record, 48, 8) + shift, LittleEndian(record, 40, 8), LittleEndian(record, 32, 8),
                       shift};
  if (LittleEndian(record, 16, 4) != 0 || LittleEndian(record, 20, 4) != 0 ||
      LittleEndian(record, 24, 8) != place.entries) {
    return {{}, "a part of a multi-volume ZIP archive, not read"};
  }
  if (place.start < shift || place.start > recordAt || place.size > recordAt - place.start) {
    return {{},
            "the ZIP64 end of central directory record " + At(recordAt) + " places the directory outside the archive"};
  }
  return {place, {}};
}

// The last end record of the input (a comment may hold the signature too:
// the last one that fits is the archive's).
Found DirectoryPlaceOf(InputReader& input) {
  const std::uint64_t size = input.Size();
  if (size < EndSize) return {{}, "no end of central directory record: the archive is cut short"};
  const std::uint64_t from = size - std::min<std::uint64_t>(size, EndSize + MaxComment);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - from));
  if (!input.Read(from, tail)) return {{}, "cannot be read " + At(from)};
  for (std::size_t at = tail.size() - EndSize + 1; at-- > 0;) {
    if (LittleEndian(tail, at, 4) != EndSignature) continue;
    const std::uint64_t endAt = from + at;
    if (LittleEndian(tail, at + 20, 2) > tail.size() - at - EndSize) continue;  // its comment would pass the end
    Found zip64 = Zip64Place(input, endAt);
    if (zip64.place || !zip64.problem.empty()) return zip64;
    if (LittleEndian(tail, at + 4, 2) != 0 || LittleEndian(tail, at + 6, 2) != 0 ||
        LittleEndian(tail, at + 8, 2) != LittleEndian(tail, at + 10, 2)) {
      return {{}, "a part of a multi-volume ZIP archive, not read"};
    }
    const std::uint64_t directorySize = LittleEndian(tail, at + 12, 4), recorded = LittleEndian(tail, at + 16, 4);
    if (directorySize > endAt || recorded > endAt - directorySize) {
      return {{}, "the end of central directory record " + At(endAt) + " places the directory outside the archive"};
    }
    const std::uint64_t start = endAt - directorySize;
    return {DirectoryPlace{start, directorySize, LittleEndian(tail, at + 10, 2), start - recorded}, {}};
  }
  return {{}, "no end of central directory record: the archive is cut short"};
}

// An entry as its central header gives it, with where its name lies.
struct Listed {
  ZipEntry entry;
  std::uint64_t index = 0;   // in the central directory
  std::uint64_t nameAt = 0;  // in `names`
  std::uint16_t nameSize = 0;
};

// The sizes and offset that a central header leaves to its ZIP64 extra
// field (0xffffffff in the header itself), taken from it in their order.
bool TakeZip64Fields(std::span<const std::uint8_t> extra, ZipEntry& entry, bool size, bool packed, bool offset) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint64_t id = LittleEndian(extra, at, 2), length = LittleEndian(extra, at + 2, 2);
    if (at + 4 + length > extra.size()) return false;
    if (id == Zip64ExtraId) {
      std::size_t field = at + 4;
      const std::size_t end = field + length;
      for (auto [wanted, into] :
           {std::pair{size, &entry.size}, {packed, &entry.packedSize}, {offset, &entry.localHeader}}) {
        if (!wanted) continue;
        if (field + 8 > end) return false;
        *into = LittleEndian(extra, field, 8);
        field += 8;
      }
      return true;
    }
    at += 4 + length;
  }
  return !size && !packed && !offset;
}

}  // namespace

const ZipEntry* ZipDirectory::At(std::uint64_t localHeader) const {
  const auto found = std::lower_bound(unusual.begin(), unusual.end(), localHeader,
                                      [](const ZipEntry& entry, std::uint64_t at) { return entry.localHeader < at; });
  return found != unusual.end() && found->localHeader == localHeader ? &*found : nullptr;
}

const ZipDirectory::Placed* ZipDirectory::PlacedFollowing(std::uint64_t position) const {
  const auto next = std::lower_bound(localHeaders.begin(), localHeaders.end(), position);
  if (next == localHeaders.end()) return nullptr;
  return &placed[static_cast<std::size_t>(next - localHeaders.begin())];
}

const ZipEntry* ZipDirectory::Following(std::uint64_t position) const {
  const auto next = std::lower_bound(localHeaders.begin(), localHeaders.end(), position);
  return next == localHeaders.end() ? nullptr : At(*next);
}

ZipDirectory ReadZipDirectory(InputReader& input) {
  ZipDirectory directory;
  if (!input.Problem().empty()) {
    directory.problem = input.Problem();
    return directory;
  }
  const Found found = DirectoryPlaceOf(input);
  if (!found.place) {
    directory.problem = found.problem;
    return directory;
  }
  const DirectoryPlace& place = *found.place;
  directory.directoryStart = place.start;
  if (place.entries > place.size / CentralHeaderSize) {
    directory.problem = "the central directory " + At(place.start) + " is too short for the " +
                        std::to_string(place.entries) + " entries its end record counts";
    return directory;
  }

  std::vector<Listed> listed;
  listed.reserve(static_cast<std::size_t>(place.entries));
  std::string names;
  std::uint64_t at = place.start;
  const std::uint64_t end = place.start + place.size;
  std::array<std::uint8_t, CentralHeaderSize> header{};
  std::vector<std::uint8_t> variable;
  for (std::uint64_t i = 0; i < place.entries; ++i) {
    if (end - at < CentralHeaderSize || !input.Read(at, header) ||
        LittleEndian(header, 0, 4) != CentralHeaderSignature) {
      directory.problem = "the central directory's entry " + std::to_string(i + 1) + " " + At(at) + " is damaged";
      return directory;
    }
    const std::size_t nameSize = static_cast<std::size_t>(LittleEndian(header, 28, 2));
    const std::size_t extraSize = static_cast<std::size_t>(LittleEndian(header, 30, 2));
    const std::size_t commentSize = static_cast<std::size_t>(LittleEndian(header, 32, 2));
    variable.resize(nameSize + extraSize);
    if (end - at - CentralHeaderSize < variable.size() + commentSize || !input.Read(at + CentralHeaderSize, variable)) {
      directory.problem = "the central directory's entry " + std::to_string(i + 1) + " " + At(at) + " is damaged";
      return directory;
    }
    Listed entry;
    entry.entry.flags = static_cast<std::uint16_t>(LittleEndian(header, 8, 2));
    entry.entry.method = static_cast<std::uint16_t>(LittleEndian(header, 10, 2));
    entry.entry.crc32 = static_cast<std::uint32_t>(LittleEndian(header, 16, 4));
    entry.entry.packedSize = LittleEndian(header, 20, 4);
    entry.entry.size = LittleEndian(header, 24, 4);
    entry.entry.localHeader = LittleEndian(header, 42, 4);
    constexpr std::uint64_t InZip64 = 0xffffffff;
    if (!TakeZip64Fields(std::span(variable).subspan(nameSize), entry.entry, entry.entry.size == InZip64,
                         entry.entry.packedSize == InZip64, entry.entry.localHeader == InZip64)) {
      directory.problem =
          "the ZIP64 fields of the central directory's entry " + std::to_string(i + 1) + " " + At(at) + " are damaged";
      return directory;
    }
    entry.entry.localHeader += place.shift;
    entry.index = i;
    entry.nameAt = names.size();
    entry.nameSize = static_cast<std::uint16_t>(nameSize);
    names.append(variable.begin(), variable.begin() + static_cast<std::ptrdiff_t>(nameSize));
    listed.push_back(entry);
    at += CentralHeaderSize + variable.size() + commentSize;
  }

  // Each local header, read in the order they lie in.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed& x, const Listed& y) { return x.entry.localHeader < y.entry.localHeader; });
  // Members may not overlap: a reader that goes through the archive in
  // order then finds each member as the first local header past the one
  // before, and a bomb of members that share their bytes is damage.
  std::uint64_t lastEnd = 0;
  std::vector<std::uint8_t> local(LocalHeaderSize);
  for (const Listed& entry : listed) {
    const std::string_view name(names.data() + entry.nameAt, entry.nameSize);
    const std::uint64_t localAt = entry.entry.localHeader;
    if (localAt < lastEnd) {
      directory.problem = "the member \"" + std::string(name) + "\" " + At(localAt) + " overlaps the one before it";
      return directory;
    }
    local.resize(LocalHeaderSize);
    if (localAt > place.start || place.start - localAt < LocalHeaderSize || !input.Read(localAt, local) ||
        LittleEndian(local, 0, 4) != LocalHeaderSignature) {
      directory.problem =
          "no local header " + At(localAt) + ", where the central directory places \"" + std::string(name) + "\"";
      return directory;
    }
    const std::size_t localNameSize = static_cast<std::size_t>(LittleEndian(local, 26, 2));
    local.resize(LocalHeaderSize + localNameSize);
    if (place.start - localAt < local.size() ||
        !input.Read(localAt + LocalHeaderSize, std::span(local).subspan(LocalHeaderSize))) {
      directory.problem = "the local header " + At(localAt) + " of \"" + std::string(name) + "\" is damaged";
      return directory;
    }
    const std::string_view localName(reinterpret_cast<const char*>(local.data()) + LocalHeaderSize, localNameSize);
    if (localName != name) {
      directory.problem = "the local header " + At(localAt) + " names its member \"" + std::string(localName) +
                          "\", the central directory \"" + std::string(name) + "\"";
      return directory;
    }
    const std::uint64_t dataAt = localAt + local.size() + LittleEndian(local, 28, 2);
    if (dataAt > place.start || entry.entry.packedSize > place.start - dataAt) {
      directory.problem =
          "the member \"" + std::string(name) + "\" " + At(localAt) + " runs into the central directory";
      return directory;
    }
    lastEnd = dataAt + entry.entry.packedSize;
    directory.localHeaders.push_back(localAt);
    directory.placed.push_back({entry.index, entry.entry.method == 0});
    if (entry.entry.method != 0 && entry.entry.method != 8) directory.unusual.push_back(entry.entry);
  }
  return directory;
}

}  // namespace qbbs

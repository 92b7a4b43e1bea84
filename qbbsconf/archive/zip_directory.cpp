#include "qbbsconf/archive/zip_directory.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "qbbsconf/archive/methods/little_endian.h"
#include "qbbsconf/archive/zip_format.h"

namespace qbbs {
namespace {

constexpr std::uint16_t Zip64ExtraId = 0x0001;
// A size or an offset that a header leaves to its ZIP64 extra field.
constexpr std::uint64_t InZip64 = 0xffffffff;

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
  if (size < ZipEndSize) return {{}, "no end of central directory record: the archive is cut short"};
  const std::uint64_t from = size - std::min<std::uint64_t>(size, ZipEndSize + ZipMaxComment);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - from));
  if (!input.Read(from, tail)) return {{}, "cannot be read " + At(from)};
  for (std::size_t at = tail.size() - ZipEndSize + 1; at-- > 0;) {
    if (LittleEndian(tail, at, 4) != ZipEndSignature) continue;
    const std::uint64_t endAt = from + at;
    if (LittleEndian(tail, at + 20, 2) > tail.size() - at - ZipEndSize) continue;  // its comment would pass the end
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

// Whether the local header `local` gives the CRC-32 and sizes of `entry`:
// without a data descriptor it gives them too, but ZIP64 leaves its sizes
// to its extra field.
bool SumsAgree(std::span<const std::uint8_t> local, const ZipEntry& entry) {
  if (LittleEndian(local, 6, 2) & ZipDataDescriptor) return true;
  const std::uint64_t packed = LittleEndian(local, 18, 4), size = LittleEndian(local, 22, 4);
  return LittleEndian(local, 14, 4) == entry.crc32 && (packed == InZip64 || packed == entry.packedSize) &&
         (size == InZip64 || size == entry.size);
}

// The local header of `entry`, which must lie past `lastEnd`, the end of
// the member before it, and name it as the directory does; sets where its
// packed bytes start. False, with `problem` set, when it is damaged.
bool CheckLocalHeader(InputReader& input, std::uint64_t directoryStart, std::uint64_t lastEnd,
                      std::vector<std::uint8_t>& local, ZipEntry& entry, std::string& problem) {
  const std::string& name = entry.name;
  const std::uint64_t localAt = entry.localHeader;
  if (localAt < lastEnd) {
    problem = "the member \"" + name + "\" " + At(localAt) + " overlaps the one before it";
    return false;
  }
  local.resize(ZipLocalHeaderSize);
  if (localAt > directoryStart || directoryStart - localAt < ZipLocalHeaderSize || !input.Read(localAt, local) ||
      LittleEndian(local, 0, 4) != ZipLocalHeaderSignature) {
    problem = "no local header " + At(localAt) + ", where the central directory places \"" + name + "\"";
    return false;
  }
  const std::size_t localNameSize = static_cast<std::size_t>(LittleEndian(local, 26, 2));
  local.resize(ZipLocalHeaderSize + localNameSize);
  if (directoryStart - localAt < local.size() ||
      !input.Read(localAt + ZipLocalHeaderSize, std::span(local).subspan(ZipLocalHeaderSize))) {
    problem = "the local header " + At(localAt) + " of \"" + name + "\" is damaged";
    return false;
  }
  const std::string_view localName(reinterpret_cast<const char*>(local.data()) + ZipLocalHeaderSize, localNameSize);
  if (localName != name) {
    problem = "the local header " + At(localAt) + " names its member \"" + std::string(localName) +
              "\", the central directory \"" + name + "\"";
    return false;
  }
  entry.dataAt = localAt + local.size() + LittleEndian(local, 28, 2);
  if (entry.dataAt > directoryStart || entry.packedSize > directoryStart - entry.dataAt) {
    problem = "the member \"" + name + "\" " + At(localAt) + " runs into the central directory";
    return false;
  }
  if (!SumsAgree(local, entry)) {
    problem = "the local header " + At(localAt) + " of \"" + name +
              "\" gives another CRC-32 or size than the central directory";
    return false;
  }
  return true;
}

}  // namespace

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
  if (place.entries > place.size / ZipCentralHeaderSize) {
    directory.problem = "the central directory " + At(place.start) + " is too short for the " +
                        std::to_string(place.entries) + " entries its end record counts";
    return directory;
  }

  std::vector<ZipEntry>& entries = directory.entries;
  entries.reserve(static_cast<std::size_t>(place.entries));
  std::uint64_t at = place.start;
  const std::uint64_t end = place.start + place.size;
  std::array<std::uint8_t, ZipCentralHeaderSize> header{};
  std::vector<std::uint8_t> variable;
  for (std::uint64_t i = 0; i < place.entries; ++i) {
    if (end - at < ZipCentralHeaderSize || !input.Read(at, header) ||
        LittleEndian(header, 0, 4) != ZipCentralHeaderSignature) {
      directory.problem = "the central directory's entry " + std::to_string(i + 1) + " " + At(at) + " is damaged";
      return directory;
    }
    const std::size_t nameSize = static_cast<std::size_t>(LittleEndian(header, 28, 2));
    const std::size_t extraSize = static_cast<std::size_t>(LittleEndian(header, 30, 2));
    const std::size_t commentSize = static_cast<std::size_t>(LittleEndian(header, 32, 2));
    variable.resize(nameSize + extraSize);
    if (end - at - ZipCentralHeaderSize < variable.size() + commentSize ||
        !input.Read(at + ZipCentralHeaderSize, variable)) {
      directory.problem = "the central directory's entry " + std::to_string(i + 1) + " " + At(at) + " is damaged";
      return directory;
    }
    ZipEntry entry;
    entry.hostSystem = header[5];
    entry.flags = static_cast<std::uint16_t>(LittleEndian(header, 8, 2));
    entry.method = static_cast<std::uint16_t>(LittleEndian(header, 10, 2));
    entry.crc32 = static_cast<std::uint32_t>(LittleEndian(header, 16, 4));
    entry.packedSize = LittleEndian(header, 20, 4);
    entry.size = LittleEndian(header, 24, 4);
    entry.externalAttributes = static_cast<std::uint32_t>(LittleEndian(header, 38, 4));
    entry.localHeader = LittleEndian(header, 42, 4);
    if (!TakeZip64Fields(std::span(variable).subspan(nameSize), entry, entry.size == InZip64,
                         entry.packedSize == InZip64, entry.localHeader == InZip64)) {
      directory.problem =
          "the ZIP64 fields of the central directory's entry " + std::to_string(i + 1) + " " + At(at) + " are damaged";
      return directory;
    }
    entry.localHeader += place.shift;
    entry.name.assign(variable.begin(), variable.begin() + static_cast<std::ptrdiff_t>(nameSize));
    entries.push_back(std::move(entry));
    at += ZipCentralHeaderSize + variable.size() + commentSize;
  }

  // Each local header, read in the order they lie in.
  std::vector<ZipEntry*> byPlace;
  for (ZipEntry& entry : entries) byPlace.push_back(&entry);
  std::stable_sort(byPlace.begin(), byPlace.end(),
                   [](const ZipEntry* x, const ZipEntry* y) { return x->localHeader < y->localHeader; });
  // Members may not overlap: a bomb of members that share their bytes is
  // damage.
  std::uint64_t lastEnd = 0;
  std::vector<std::uint8_t> local(ZipLocalHeaderSize);
  for (ZipEntry* entry : byPlace) {
    if (!CheckLocalHeader(input, place.start, lastEnd, local, *entry, directory.problem)) return directory;
    lastEnd = entry->dataAt + entry->packedSize;
  }
  return directory;
}

}  // namespace qbbs

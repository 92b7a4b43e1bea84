#include "tests/support/zip_writer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qbbs::test {
namespace {

constexpr std::uint16_t VersionNeeded = 10;                              // 1.0: stored, shrunk, reduced, imploded
constexpr std::uint16_t VersionMadeBy = 20;                              // 2.0, by MS-DOS (0 in the high byte)
constexpr std::uint16_t DosTime = (12 << 11) | (30 << 5);                // 12:30:00
constexpr std::uint16_t DosDate = ((1993 - 1980) << 9) | (6 << 5) | 15;  // 15 June 1993

class LittleEndian {
 public:
  explicit LittleEndian(std::vector<std::uint8_t>& to) : to_(to) {}
  void U16(std::uint32_t value) {
    to_.push_back(static_cast<std::uint8_t>(value));
    to_.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  void U32(std::uint32_t value) {
    U16(value & 0xffff);
    U16(value >> 16);
  }
  void Bytes(std::span<const std::uint8_t> bytes) { to_.insert(to_.end(), bytes.begin(), bytes.end()); }
  void Text(const std::string& text) { to_.insert(to_.end(), text.begin(), text.end()); }

 private:
  std::vector<std::uint8_t>& to_;
};

// The fields the local header and the central directory's entry share, from
// "version needed" on up to the lengths of the name and of the extra field.
void SharedFields(LittleEndian& out, const ZipMember& member) {
  out.U16(VersionNeeded);
  out.U16(member.flags);
  out.U16(member.method);
  out.U16(DosTime);
  out.U16(DosDate);
  out.U32(member.crc);
  out.U32(static_cast<std::uint32_t>(member.packed.size()));
  out.U32(member.size);
  out.U16(static_cast<std::uint32_t>(member.name.size()));
  out.U16(0);
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xffffffffu;
  for (const std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xff] ^ (crc >> 8);
  return crc ^ 0xffffffffu;
}

std::vector<std::uint8_t> WriteZip(const std::vector<ZipMember>& members) {
  std::vector<std::uint8_t> zip;
  LittleEndian out(zip);
  std::vector<std::uint32_t> offsets;
  for (const ZipMember& member : members) {
    offsets.push_back(static_cast<std::uint32_t>(zip.size()));
    out.U32(0x04034b50);
    SharedFields(out, member);
    out.Text(member.name);
    out.Bytes(member.packed);
  }
  const auto directoryStart = static_cast<std::uint32_t>(zip.size());
  for (std::size_t m = 0; m < members.size(); ++m) {
    out.U32(0x02014b50);
    out.U16(VersionMadeBy);
    SharedFields(out, members[m]);
    out.U16(0);  // comment length
    out.U16(0);  // disk number start
    out.U16(0);  // internal attributes
    out.U32(0);  // external attributes
    out.U32(offsets[m]);
    out.Text(members[m].name);
  }
  const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directoryStart;
  out.U32(0x06054b50);
  out.U16(0);  // this disk
  out.U16(0);  // the disk the central directory starts on
  out.U16(static_cast<std::uint32_t>(members.size()));
  out.U16(static_cast<std::uint32_t>(members.size()));
  out.U32(directorySize);
  out.U32(directoryStart);
  out.U16(0);  // comment length
  return zip;
}

}  // namespace qbbs::test

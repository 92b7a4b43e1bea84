#include "tests/support/zip_writer.h"

#include <array>
#include <cstddef>
#include <utility>

namespace qbbs::test {
namespace {

std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

class Writer {
 public:
  void U16(std::uint32_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  void U32(std::uint32_t value) {
    U16(value & 0xffff);
    U16(value >> 16);
  }
  void Bytes(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void Text(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  std::size_t Size() const { return bytes_.size(); }
  std::vector<std::uint8_t>& Held() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

constexpr std::uint16_t kVersionNeeded = 10;  // 1.0: PKZIP 1's methods
constexpr std::uint16_t kDosTime = 0x6000;    // 12:00:00
constexpr std::uint16_t kDosDate = 0x1a21;    // 1993-01-01

constexpr std::uint16_t kDataDescriptor = 1u << 3;

// The CRC-32 and the sizes, which a member with a data descriptor gives
// after its bytes instead of in its local header.
void Sums(Writer& out, const ZipMember& member) {
  out.U32(Crc32(member.bytes));
  out.U32(static_cast<std::uint32_t>(member.packed.size()));
  out.U32(static_cast<std::uint32_t>(member.bytes.size()));
}

// The fields the local header and the central directory share, from the
// version needed to the name's length and the extra field's.
void SharedFields(Writer& out, const ZipMember& member, bool local) {
  out.U16(kVersionNeeded);
  out.U16(member.flags);
  out.U16(member.method);
  out.U16(kDosTime);
  out.U16(kDosDate);
  if (local && (member.flags & kDataDescriptor) != 0) {
    out.U32(0);
    out.U32(0);
    out.U32(0);
  } else {
    Sums(out, member);
  }
  out.U16(static_cast<std::uint32_t>(member.name.size()));
  out.U16(0);
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = CrcTable();
  std::uint32_t crc = 0xffffffffu;
  for (std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xff] ^ (crc >> 8);
  return crc ^ 0xffffffffu;
}

std::vector<std::uint8_t> WriteZip(const std::vector<ZipMember>& members,
                                   const std::vector<std::size_t>& directoryOrder) {
  Writer out;
  std::vector<std::uint32_t> offsets;
  for (const ZipMember& member : members) {
    offsets.push_back(static_cast<std::uint32_t>(out.Size()));
    out.U32(0x04034b50);
    SharedFields(out, member, true);
    out.Text(member.name);
    out.Bytes(member.packed);
    if ((member.flags & kDataDescriptor) != 0) {
      out.U32(0x08074b50);
      Sums(out, member);
    }
  }
  const auto directoryStart = static_cast<std::uint32_t>(out.Size());
  std::vector<std::size_t> order = directoryOrder;
  if (order.empty()) {
    for (std::size_t n = 0; n < members.size(); ++n) order.push_back(n);
  }
  for (const std::size_t n : order) {
    out.U32(0x02014b50);
    out.U16(kVersionNeeded);  // made by: MS-DOS, 1.0
    SharedFields(out, members[n], false);
    out.U16(0);  // comment length
    out.U16(0);  // disk
    out.U16(0);  // internal attributes
    out.U32(0);  // external attributes
    out.U32(offsets[n]);
    out.Text(members[n].name);
  }
  const auto directorySize = static_cast<std::uint32_t>(out.Size() - directoryStart);
  out.U32(0x06054b50);
  out.U16(0);
  out.U16(0);
  out.U16(static_cast<std::uint32_t>(members.size()));
  out.U16(static_cast<std::uint32_t>(members.size()));
  out.U32(directorySize);
  out.U32(directoryStart);
  out.U16(0);  // comment length
  return std::move(out.Held());
}

}  // namespace qbbs::test

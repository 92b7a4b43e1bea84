#include "tests/support/archive_builder.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <archive.h>
#include <archive_entry.h>

namespace qbbs::test {
namespace {

la_ssize_t Append(struct archive*, void* target, const void* buffer, std::size_t length) {
  auto* bytes = static_cast<ArchiveBytes*>(target);
  const auto* from = static_cast<const std::uint8_t*>(buffer);
  bytes->insert(bytes->end(), from, from + length);
  return static_cast<la_ssize_t>(length);
}

void Check(int result, struct archive* a, const char* what) {
  if (result < ARCHIVE_WARN) {
    throw std::runtime_error(std::string(what) + ": " + (archive_error_string(a) ? archive_error_string(a) : "?"));
  }
}

}  // namespace

std::string FormatName(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::Zip:
      return "Zip";
    case ArchiveFormat::SevenZip:
      return "SevenZip";
    case ArchiveFormat::Tar:
      return "Tar";
    case ArchiveFormat::TarGzip:
      return "TarGzip";
    case ArchiveFormat::TarBzip2:
      return "TarBzip2";
    case ArchiveFormat::TarXz:
      return "TarXz";
    case ArchiveFormat::Cpio:
      return "Cpio";
    case ArchiveFormat::Lha:
      return "Lha";
  }
  return "?";
}

namespace {

// The CRC-16 of LHA (polynomial 0x8005, bits reflected, starting at 0).
std::uint16_t LhaCrc(const std::vector<std::uint8_t>& bytes) {
  std::uint16_t crc = 0;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

void PutLittleEndian(ArchiveBytes& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Each member: a level-0 header, then its bytes stored as they are; a zero
// byte ends the archive. Folders are separated by backslashes, as on DOS.
ArchiveBytes LhaOf(const std::vector<Member>& members, const std::string& method) {
  ArchiveBytes out;
  for (const Member& member : members) {
    if (!member.linkTarget.empty()) throw std::runtime_error("lha: no symbolic links");
    std::vector<std::uint8_t> data = member.bytes;
    data.resize(data.size() + member.zeros, 0);
    std::string name = member.path;
    std::replace(name.begin(), name.end(), '/', '\\');
    if (name.size() > 200) throw std::runtime_error("lha: name too long");
    ArchiveBytes header;
    header.insert(header.end(), method.begin(), method.end());
    PutLittleEndian(header, data.size(), 4);  // stored size
    PutLittleEndian(header, data.size(), 4);  // original size
    PutLittleEndian(header, 0x00210000, 4);   // DOS time and date: 1980-01-01 00:00
    header.push_back(0x20);                   // attribute: archive
    header.push_back(0);                      // header level
    header.push_back(static_cast<std::uint8_t>(name.size()));
    header.insert(header.end(), name.begin(), name.end());
    PutLittleEndian(header, LhaCrc(data), 2);
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : header) sum = static_cast<std::uint8_t>(sum + byte);
    out.push_back(static_cast<std::uint8_t>(header.size()));
    out.push_back(sum);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), data.begin(), data.end());
  }
  out.push_back(0);
  return out;
}

}  // namespace

ArchiveBytes ArchiveOf(ArchiveFormat format, const std::vector<Member>& members, const ArchiveOptions& options) {
  if (format == ArchiveFormat::Lha) return LhaOf(members, options.lhaMethod);
  std::unique_ptr<struct archive, decltype(&archive_write_free)> owner(archive_write_new(), archive_write_free);
  struct archive* a = owner.get();
  switch (format) {
    case ArchiveFormat::Zip:
      Check(archive_write_set_format_zip(a), a, "zip");
      break;
    case ArchiveFormat::SevenZip:
      Check(archive_write_set_format_7zip(a), a, "7zip");
      break;
    case ArchiveFormat::Tar:
      Check(archive_write_set_format_pax_restricted(a), a, "tar");
      break;
    case ArchiveFormat::TarGzip:
      Check(archive_write_set_format_pax_restricted(a), a, "tar");
      Check(archive_write_add_filter_gzip(a), a, "gzip");
      break;
    case ArchiveFormat::TarBzip2:
      Check(archive_write_set_format_pax_restricted(a), a, "tar");
      Check(archive_write_add_filter_bzip2(a), a, "bzip2");
      break;
    case ArchiveFormat::TarXz:
      Check(archive_write_set_format_pax_restricted(a), a, "tar");
      Check(archive_write_add_filter_xz(a), a, "xz");
      break;
    case ArchiveFormat::Cpio:
      Check(archive_write_set_format_cpio_newc(a), a, "cpio");
      break;
    case ArchiveFormat::Lha:
      break;
  }
  if (!options.passphrase.empty()) {
    Check(archive_write_set_options(a, "zip:encryption=zipcrypt"), a, "encryption");
    Check(archive_write_set_passphrase(a, options.passphrase.c_str()), a, "passphrase");
  }
  Check(archive_write_set_bytes_in_last_block(a, 1), a, "block");
  ArchiveBytes bytes;
  Check(archive_write_open2(a, &bytes, nullptr, Append, nullptr, nullptr), a, "open");
  for (const Member& member : members) {
    std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), member.path.c_str());
    archive_entry_set_mtime(entry.get(), 0, 0);
    if (!member.linkTarget.empty()) {
      archive_entry_set_filetype(entry.get(), AE_IFLNK);
      archive_entry_set_perm(entry.get(), 0777);
      archive_entry_set_symlink(entry.get(), member.linkTarget.c_str());
      Check(archive_write_header(a, entry.get()), a, "header");
      continue;
    }
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.bytes.size() + member.zeros));
    Check(archive_write_header(a, entry.get()), a, "header");
    if (!member.bytes.empty() && archive_write_data(a, member.bytes.data(), member.bytes.size()) < 0) {
      Check(ARCHIVE_FATAL, a, "data");
    }
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    for (std::uint64_t left = member.zeros; left > 0;) {
      const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
      if (archive_write_data(a, zeros.data(), now) < 0) Check(ARCHIVE_FATAL, a, "zeros");
      left -= now;
    }
  }
  Check(archive_write_close(a), a, "close");
  return bytes;
}

}  // namespace qbbs::test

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
    case ArchiveFormat::TarGzip:
      return "TarGzip";
    case ArchiveFormat::TarBzip2:
      return "TarBzip2";
    case ArchiveFormat::TarXz:
      return "TarXz";
    case ArchiveFormat::Cpio:
      return "Cpio";
  }
  return "?";
}

ArchiveBytes ArchiveOf(ArchiveFormat format, const std::vector<Member>& members, const ArchiveOptions& options) {
  std::unique_ptr<struct archive, decltype(&archive_write_free)> owner(archive_write_new(), archive_write_free);
  struct archive* a = owner.get();
  switch (format) {
    case ArchiveFormat::Zip:
      Check(archive_write_set_format_zip(a), a, "zip");
      break;
    case ArchiveFormat::SevenZip:
      Check(archive_write_set_format_7zip(a), a, "7zip");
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

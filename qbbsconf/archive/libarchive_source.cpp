#include "qbbsconf/archive/libarchive_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

#include "common/platform.h"
#include "qbbsconf/archive/archive_messages.h"
#include "qbbsconf/archive/archive_reader.h"
#include "qbbsconf/archive/stream_end.h"

namespace qbbs {
namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
// The error number libarchive gives bytes that no format it reads takes
// (its ARCHIVE_ERRNO_FILE_FORMAT where the system has no EFTYPE).
#ifdef EFTYPE
constexpr int NotAnArchiveError = EFTYPE;
#else
constexpr int NotAnArchiveError = EILSEQ;
#endif

using Support = int (*)(struct archive*);

// The compression filters whose decoders are built into libarchive. Where
// libarchive lacks one it would start an outside program instead (and says
// so with a warning); such a filter is left out. Bare LZMA (.lzma) is not
// read: without a signature, its test takes many a file for it. Nor is lz4,
// which the statically linked program could not carry.
const std::vector<Support>& BuiltInFilters() {
  static const std::vector<Support> filters = [] {
    std::vector<Support> usable;
    for (Support filter :
         {archive_read_support_filter_gzip, archive_read_support_filter_bzip2, archive_read_support_filter_compress,
          archive_read_support_filter_xz, archive_read_support_filter_lzip, archive_read_support_filter_zstd}) {
      ArchiveReaderPtr probe(archive_read_new(), archive_read_free);
      if (probe && filter(probe.get()) == ARCHIVE_OK) usable.push_back(filter);
    }
    return usable;
  }();
  return filters;
}

// A reader of the archive formats that boards are kept in. Not the "raw",
// "empty" and "mtree" formats, which would take any file for an archive.
// A ZIP is read by qbbsconf's own reader (zip_source.h), which needs its
// bytes at hand; libarchive's reader of a ZIP as a stream is given only
// those under a compression filter (a .zip.gz).
ArchiveReaderPtr NewReader() {
  ArchiveReaderPtr a(archive_read_new(), archive_read_free);
  if (!a) return a;
  for (Support filter : BuiltInFilters()) filter(a.get());
  for (Support format :
       {archive_read_support_format_zip_streamable, archive_read_support_format_7zip, archive_read_support_format_rar,
        archive_read_support_format_rar5, archive_read_support_format_tar, archive_read_support_format_cpio,
        archive_read_support_format_cab, archive_read_support_format_iso9660}) {
    format(a.get());
  }
  return a;
}

// The archive's bytes opened again from their start, to read the stream
// under its format to its end.
ArchiveReaderPtr FreshReader(bool decode) {
  ArchiveReaderPtr a(archive_read_new(), archive_read_free);
  if (!a) return a;
  if (decode) {
    for (Support filter : BuiltInFilters()) filter(a.get());
  }
  archive_read_support_format_raw(a.get());
  return a;
}

ReopenArchive ReopenBytes(std::span<const std::uint8_t> bytes) {
  return [bytes](bool decode, ArchiveReaderPtr& into) {
    into = FreshReader(decode);
    return into ? archive_read_open_memory(into.get(), bytes.data(), bytes.size()) : ARCHIVE_FATAL;
  };
}

ReopenArchive ReopenFile(int fd) {
  return [fd](bool decode, ArchiveReaderPtr& into) {
    into = FreshReader(decode);
    if (!into) return ARCHIVE_FATAL;
    if (const platform::Status rewound = platform::Rewind(fd); !rewound) {
      archive_set_error(into.get(), rewound.Error(), "cannot go back to the start of the file");
      return ARCHIVE_FATAL;
    }
    return archive_read_open_fd(into.get(), fd, ChunkSize);
  };
}

std::string ErrorOf(struct archive* a) { return ArchiveErrorLine(a); }

class LibarchiveSource final : public MemberSource {
 public:
  LibarchiveSource(ArchiveReaderPtr a, ReopenArchive reopen) : a_(std::move(a)), reopen_(std::move(reopen)) {}

  Step Next(MemberHeader& header, std::string& error) override {
    struct archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a_.get(), &entry);
    if (status == ARCHIVE_EOF) return Step::End;
    // A warning or a retry (a header whose checksum is wrong, skipped by
    // libarchive) means damage: the archive is not read on past it.
    if (status != ARCHIVE_OK) {
      error = ErrorOf(a_.get());
      return Step::Failed;
    }
    header = {};
    const char* path = archive_entry_pathname(entry);
    header.path = path ? path : "";
    if (const char* target = archive_entry_hardlink(entry)) {
      header.kind = MemberKind::HardLink;
      header.target = target;
      header.linksEarlier = (archive_format(a_.get()) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
    } else if (archive_entry_filetype(entry) == AE_IFREG) {
      header.kind = MemberKind::Regular;
    } else if (archive_entry_filetype(entry) == AE_IFLNK) {
      header.kind = MemberKind::SymbolicLink;
      const char* target = archive_entry_symlink(entry);
      header.target = target ? target : "";
    } else {
      header.kind = MemberKind::Other;
    }
    header.encrypted = archive_entry_is_encrypted(entry) != 0;
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0) {
      header.size = static_cast<std::uint64_t>(archive_entry_size(entry));
    }
    return Step::Member;
  }

  std::ptrdiff_t Read(std::span<std::uint8_t> room, std::string& error) override {
    const la_ssize_t got = archive_read_data(a_.get(), room.data(), room.size());
    if (got < 0) {
      error = ErrorOf(a_.get());
      return -1;
    }
    return got;
  }

  // libarchive moves on to the next header by itself.
  bool Skip(std::string&) override { return true; }

  bool SkipDecodes() const override {
    const int format = archive_format(a_.get()) & ARCHIVE_FORMAT_BASE_MASK;
    const bool seeks = format == ARCHIVE_FORMAT_ZIP || format == ARCHIVE_FORMAT_LHA || format == ARCHIVE_FORMAT_TAR ||
                       format == ARCHIVE_FORMAT_CPIO || format == ARCHIVE_FORMAT_CAB ||
                       format == ARCHIVE_FORMAT_ISO9660;
    // A compression filter under the format means that moving on decodes.
    return !seeks || archive_filter_count(a_.get()) > 1;
  }

  bool ReadCopies() const override {
    const int format = archive_format(a_.get()) & ARCHIVE_FORMAT_BASE_MASK;
    return archive_filter_count(a_.get()) <= 1 &&
           (format == ARCHIVE_FORMAT_TAR || format == ARCHIVE_FORMAT_CPIO || format == ARCHIVE_FORMAT_ISO9660);
  }

  std::string Finish(const std::function<bool(std::size_t)>& count) override {
    return ReadStreamToItsEnd(a_.get(), reopen_, count);
  }

 private:
  ArchiveReaderPtr a_;
  ReopenArchive reopen_;
};

// The compressions whose streams keep a check of their bytes, by the
// signature they start with. (compress keeps none: what it decodes from
// damaged bytes cannot be told from a file that holds no archive.)
struct Compression {
  std::string_view name;
  std::string_view mark;
};
using namespace std::string_view_literals;
constexpr Compression Compressions[] = {
    {"gzip", "\x1f\x8b"sv},
    {"bzip2", "BZh"sv},
    {"xz",
     "\xfd"
     "7zXZ\0"sv},
    {"lzip", "LZIP"sv},
    {"zstd", "\x28\xb5\x2f\xfd"sv},
};

const Compression* CompressionOf(std::span<const std::uint8_t> head) {
  for (const Compression& compression : Compressions) {
    const std::string_view mark = compression.mark;
    if (head.size() >= mark.size() &&
        std::equal(mark.begin(), mark.end(), head.begin(),
                   [](char want, std::uint8_t byte) { return static_cast<std::uint8_t>(want) == byte; })) {
      return &compression;
    }
  }
  return nullptr;
}

// The same of the input's first bytes.
const Compression* CompressionOf(const ArchiveInput& input) {
  std::array<std::uint8_t, 6> head{};
  if (input.fd < 0) return CompressionOf(input.bytes.first(std::min(head.size(), input.bytes.size())));
  return CompressionOf(std::span(head).first(platform::ReadAt(input.fd, 0, head)));
}

// Why a file that starts as a compressed stream, in which no format found
// an archive, is damaged: its stream read to its end. A stream that is
// whole holds some other file, and is no archive; so is one that decodes
// to more than an archive may.
std::optional<std::string> CompressedDamage(const ArchiveInput& input, const ReopenArchive& reopen) {
  const Compression* compression = CompressionOf(input);
  if (!compression) return std::nullopt;
  std::uint64_t decoded = 0;
  std::string damage =
      CompressedStreamDamage(reopen, compression->name, compression->name == "gzip",
                             [&](std::size_t bytes) { return (decoded += bytes) <= MaxInflatedBytes; });
  if (damage.empty()) return std::nullopt;
  return damage;
}

}  // namespace

OpenedArchive OpenLibarchiveSource(const ArchiveInput& input) {
  OpenedArchive out;
  ArchiveReaderPtr a = NewReader();
  if (!a) {
    out.isArchive = true;
    out.failure = "out of memory";
    return out;
  }
  const bool fromFile = input.fd >= 0;
  const int opened = fromFile ? archive_read_open_fd(a.get(), input.fd, ChunkSize)
                              : archive_read_open_memory(a.get(), input.bytes.data(), input.bytes.size());
  ReopenArchive reopen = fromFile ? ReopenFile(input.fd) : ReopenBytes(input.bytes);
  if (opened != ARCHIVE_OK) {
    // Any other failure to open is a failure to read the file; a compressed
    // stream whose bytes no format takes is damaged, unless it is whole.
    if (archive_errno(a.get()) != NotAnArchiveError) {
      out.isArchive = true;
      out.failure = ErrorOf(a.get());
    } else if (std::optional<std::string> damage = CompressedDamage(input, reopen)) {
      out.isArchive = true;
      out.failure = std::move(*damage);
    }
    return out;
  }
  out.isArchive = true;
  out.source = std::make_unique<LibarchiveSource>(std::move(a), std::move(reopen));
  return out;
}

bool StartsAsCheckedStream(std::span<const std::uint8_t> head) { return CompressionOf(head) != nullptr; }

bool OpensWithLibarchive(std::span<const std::uint8_t> head) {
  // Zero bytes read as the end of an empty tar archive.
  if (std::all_of(head.begin(), head.end(), [](std::uint8_t byte) { return byte == 0; })) return false;
  ArchiveReaderPtr a = NewReader();
  return a && archive_read_open_memory(a.get(), head.data(), head.size()) == ARCHIVE_OK;
}

}  // namespace qbbs

#include "qbbsconf/archive/stream_end.h"

#include <string_view>
#include <vector>
#include <zlib.h>

#include <archive.h>
#include <archive_entry.h>

#include "qbbsconf/archive/archive_messages.h"

namespace qbbs {
namespace {

constexpr std::size_t OutputSize = 64 * 1024;

std::string ErrorOf(struct archive* a) { return ArchiveErrorLine(a); }

// libarchive's gzip decoder passes over the trailer without comparing its
// CRC-32 and length with the bytes it gave, so a gzip stream is inflated
// again by zlib, which does. A member may follow another; bytes after the
// last that start no member are left, as libarchive leaves them.
std::string InflateToItsEnd(struct archive* raw, const CountDecoded& count) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "out of memory";
  std::unique_ptr<z_stream, int (*)(z_stream*)> owner(&z, inflateEnd);
  std::vector<unsigned char> out(OutputSize);
  bool between = false;  // a member has ended and no other has started
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int got = archive_read_data_block(raw, &block, &size, &offset);
    if (got == ARCHIVE_EOF) break;
    if (got != ARCHIVE_OK) return ErrorOf(raw);
    z.next_in = static_cast<Bytef*>(const_cast<void*>(block));
    z.avail_in = static_cast<uInt>(size);
    while (z.avail_in > 0) {
      if (between) {
        if (z.next_in[0] != 0x1f) return "";
        if (inflateReset(&z) != Z_OK) return "out of memory";
        between = false;
      }
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      const int status = inflate(&z, Z_NO_FLUSH);
      if (!count(out.size() - z.avail_out)) return "";
      if (status == Z_STREAM_END) {
        between = true;
      } else if (status == Z_BUF_ERROR) {
        break;
      } else if (status != Z_OK) {
        return std::string("gzip: ") + (z.msg ? z.msg : "damaged compressed data");
      }
    }
  }
  return between ? "" : "gzip: the compressed data ends before its trailer";
}

std::string DecodeToItsEnd(struct archive* decoded, const CountDecoded& count) {
  struct archive_entry* entry = nullptr;
  if (archive_read_next_header(decoded, &entry) != ARCHIVE_OK) return ErrorOf(decoded);
  std::vector<unsigned char> out(OutputSize);
  for (;;) {
    const la_ssize_t got = archive_read_data(decoded, out.data(), out.size());
    if (got < 0) return ErrorOf(decoded);
    if (got == 0) return "";
    if (!count(static_cast<std::size_t>(got))) return "";
  }
}

}  // namespace

std::string ReadStreamToItsEnd(struct archive* a, const ReopenArchive& reopen, const CountDecoded& count) {
  const int filters = archive_filter_count(a);
  if (filters <= 1) return "";
  const bool gzipOnly = filters == 2 && archive_filter_code(a, 0) == ARCHIVE_FILTER_GZIP;
  ArchiveReaderPtr again(nullptr, archive_read_free);
  const int opened = reopen(!gzipOnly, again);
  if (!again) return "out of memory";
  if (opened != ARCHIVE_OK) return ErrorOf(again.get());
  if (!gzipOnly) return DecodeToItsEnd(again.get(), count);
  struct archive_entry* entry = nullptr;
  if (archive_read_next_header(again.get(), &entry) != ARCHIVE_OK) return ErrorOf(again.get());
  return InflateToItsEnd(again.get(), count);
}

std::string CompressedStreamDamage(const ReopenArchive& reopen, std::string_view name, bool gzip,
                                   const CountDecoded& count) {
  ArchiveReaderPtr again(nullptr, archive_read_free);
  const int opened = reopen(!gzip, again);
  if (!again) return "out of memory";
  if (opened != ARCHIVE_OK) return ErrorOf(again.get());
  // Without its decoder the stream's own header was not taken.
  if (!gzip && archive_filter_count(again.get()) <= 1) return std::string(name) + ": its header is damaged";
  if (!gzip) return DecodeToItsEnd(again.get(), count);
  struct archive_entry* entry = nullptr;
  if (archive_read_next_header(again.get(), &entry) != ARCHIVE_OK) return ErrorOf(again.get());
  return InflateToItsEnd(again.get(), count);
}

}  // namespace qbbs

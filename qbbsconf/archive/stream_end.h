// The compressed stream under an archive, read again to its end once the
// archive's format has reached its own. A format stops at its end marker,
// before the decoder meets the check that follows the data (the gzip
// trailer, the last block's check of xz or bzip2), so damage there would
// otherwise go unseen.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct archive;

namespace qbbs {

using ArchiveReaderPtr = std::unique_ptr<struct archive, int (*)(struct archive*)>;

// Opens the archive's bytes again from their start: with `decode`, through
// the compression filters and as one raw member; without, as they are.
// Gives libarchive's status; `into` is null when no reader could be made.
using ReopenArchive = std::function<int(bool decode, ArchiveReaderPtr& into)>;
// Counts bytes decoded; false when a limit was met.
using CountDecoded = std::function<bool(std::size_t)>;

// Reads the stream that `a` was read from to its end when `a` read it
// through a compression filter. Gives the decoder's reason when the stream
// is damaged or cut short, empty when it is whole (or a limit was met:
// `count` said so).
std::string ReadStreamToItsEnd(struct archive* a, const ReopenArchive& reopen, const CountDecoded& count);

// Why a compressed stream in which no archive format found an archive is
// damaged: the stream is read from its start to its end, gzip's by zlib
// (`gzip`), any other by libarchive's decoder of the compression `name`.
// Empty when it is whole, as a compressed file that holds no archive is,
// or when `count` stopped it.
std::string CompressedStreamDamage(const ReopenArchive& reopen, std::string_view name, bool gzip,
                                   const CountDecoded& count);

}  // namespace qbbs

#include "qbbsconf/archive/archive_formats.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/platform.h"
#include "qbbsconf/archive/arc_source.h"
#include "qbbsconf/archive/archive_extent.h"
#include "qbbsconf/archive/arj_source.h"
#include "qbbsconf/archive/libarchive_source.h"
#include "qbbsconf/archive/unread_formats.h"
#ifdef QBBS_LHASA
#include "qbbsconf/archive/lha_source.h"
#endif

namespace qbbs {

std::vector<std::uint8_t> HeadOf(const ArchiveInput& input) {
  if (input.fd < 0) {
    const auto head = input.bytes.first(std::min(HeadSize, input.bytes.size()));
    return {head.begin(), head.end()};
  }
  std::vector<std::uint8_t> head(HeadSize);
  head.resize(platform::ReadAt(input.fd, 0, head));
  return head;
}

namespace {

using OpenOwn = std::unique_ptr<MemberSource> (*)(const ArchiveInput&, std::string&);

// The reader other than libarchive that takes the archive by its signature;
// null for none. LHA's is looked at first: a level 0 header of 26 bytes
// begins with ARC's mark, 0x1A.
OpenOwn OwnReader(std::span<const std::uint8_t> head) {
#ifdef QBBS_LHASA
  if (HasLhaSignature(head)) return OpenLhaSource;
#endif
  if (HasArjSignature(head)) return OpenArjSource;
  if (HasArcSignature(head)) return OpenArcSource;
  return nullptr;
}

}  // namespace

OpenedArchive OpenArchive(const ArchiveInput& input) {
  // Named before any reader is asked: a reader takes a part of an archive
  // for damage, or for a whole archive when what is missing is only its
  // directory.
  const std::vector<std::uint8_t> head = HeadOf(input);
  if (std::optional<std::string> unread = UnreadFormatFailure(head)) return {nullptr, true, std::move(*unread)};
  if (std::optional<std::string> part = PartialArchiveOf(input, head)) return {nullptr, true, std::move(*part)};
  if (const OpenOwn own = OwnReader(head)) {
    OpenedArchive opened;
    opened.isArchive = true;
    opened.source = own(input, opened.failure);
    return opened;
  }
  return OpenLibarchiveSource(input);
}

bool LooksLikeArchive(std::span<const std::uint8_t> head) {
  return UnreadFormatOf(head).has_value() || OwnReader(head) != nullptr || OpensWithLibarchive(head);
}

}  // namespace qbbs

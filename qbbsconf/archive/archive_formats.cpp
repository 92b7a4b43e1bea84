#include "qbbsconf/archive/archive_formats.h"

#include <algorithm>

#include "common/platform.h"
#include "qbbsconf/archive/libarchive_source.h"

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

OpenedArchive OpenArchive(const ArchiveInput& input) { return OpenLibarchiveSource(input); }

bool LooksLikeArchive(std::span<const std::uint8_t> head) { return OpensWithLibarchive(head); }

}  // namespace qbbs

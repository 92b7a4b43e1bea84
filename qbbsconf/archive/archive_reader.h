// The boards inside an archive, read in one pass over its members by the
// reader its format has (archive_formats.h), without unpacking anything:
// every folder of the archive that holds a board file, and the archives
// inside it, to a bounded depth. A member that is neither a board file nor
// an archive is looked at by its first bytes and passed over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs {

// What an archive may cost. The outermost archive counts as level 1, an
// archive inside it as level 2; one at a deeper level is not opened.
inline constexpr std::size_t MaxArchiveNesting = 3;
// Bytes that the decoders may produce for one outermost archive, those of
// the archives inside it included, counted as they come.
inline constexpr std::uint64_t MaxInflatedBytes = std::uint64_t{256} << 20;
// An archive inside an archive is held in memory to be read (its format may
// need to seek); a larger one is not opened.
inline constexpr std::size_t MaxNestedArchiveSize = std::size_t{32} << 20;
// The heap that the program as a whole may hold while it reads an archive
// (under find -j, the process that reads it, which reads nothing else);
// a decoder whose tables or dictionary (as the archive declares them) take
// more is stopped at its first step.
inline constexpr std::size_t MaxDecoderHeap = std::size_t{512} << 20;

// A board inside an archive: `inside` names, for each nested archive, its
// member path, and last the folder that holds the board files ("" for the
// archive's root).
struct ArchivedBoard {
  std::vector<std::string> inside;
  Board board;
  std::array<std::string, BoardFileKinds.size()> members;  // each file's member path; empty when absent
};

// A member that was left out, and why: an oversized or encrypted board
// file (its board is then left out too), an archive too deep or too large.
struct MemberProblem {
  std::vector<std::string> inside;  // as for ArchivedBoard, the member's own path last
  std::string reason;
  std::vector<std::string> board;  // the board it leaves out, as ArchivedBoard::inside; empty for none
};

struct ArchiveContents {
  bool isArchive = false;             // false: no reader here takes the bytes for an archive
  std::string failure;                // set when the archive could not be read to its end; no board is then given
  std::vector<ArchivedBoard> boards;  // in byte order of `inside`
  std::vector<MemberProblem> problems;
  std::uint64_t archivesRead = 0;  // this one and those inside it
};

// The archive in the regular file open as `fd` (left open), or in `bytes`.
ArchiveContents ReadArchiveFile(int fd);
ArchiveContents ReadArchiveBytes(std::span<const std::uint8_t> bytes);

// The text of `inside` as `qbbsconf export` takes it after the archive's
// path: the parts joined by ':', a root folder shown as ".".
std::string InsideText(const std::vector<std::string>& inside);

}  // namespace qbbs

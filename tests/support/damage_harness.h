// The damage sweeps of every archive format: copies of an archive, each
// with one flip (a bit at a chosen position, or a whole byte), read in the
// process as qbbsconf reads them, each read counted by how it ended. A
// format names the bytes it keeps no check of (ARC's names, a zip's
// attributes, a plain tar's data): another board from a flip there cannot
// be told from an archive written so, and is only counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "qbbsconf/document/board_document.h"

namespace qbbs::test {

using Bytes = std::vector<std::uint8_t>;
using ByteRange = std::pair<std::size_t, std::size_t>;  // [first, last)

// One flip: the byte at `at` XORed with `mask`.
struct Flip {
  std::size_t at;
  std::uint8_t mask;
};

// Each of `bits` (bit 8 * byte + n is bit n of the byte) flipped alone.
std::vector<Flip> BitFlips(const std::vector<std::size_t>& bits);
// Each byte of an archive of `size` bytes flipped whole (all its bits).
std::vector<Flip> ByteFlips(std::size_t size);

// How a read of a copy ended.
enum class Outcome {
  Silent,      // passed over: no board and no word
  Named,       // a problem naming the archive
  TrueBoard,   // the board the archive was made of
  OtherBoard,  // another board, and no word
};

// Reads a copy of the archive.
using DamageReader = std::function<Outcome(const Bytes&)>;

// Through ReadArchivedBoard, as export reads a file: the copy written to
// `path`, its first problem to start with the path, ':' and `said`.
DamageReader ReadAsAFile(const std::filesystem::path& path, const std::string& said = "");
// Through ReadArchiveBytes, as find reads a file or a member.
DamageReader ReadInMemory();

struct DamagePlan {
  std::string name;  // for the line printed and the failures
  Bytes archive;
  std::vector<Flip> flips;
  DamageReader read;
  std::vector<ByteRange> unchecked;  // where the format keeps no check
  // Where a flip takes the format's signature away: the file may then be
  // passed over (no longer that format), but gives no other board.
  std::vector<ByteRange> signature{};
};

struct DamageCounts {
  std::size_t tried = 0;
  std::size_t named = 0;
  std::size_t trueBoard = 0;
  std::size_t otherChecked = 0;    // must be 0
  std::size_t otherUnchecked = 0;  // in bytes the format keeps no check of
  std::size_t silent = 0;          // must be 0
  std::size_t signature = 0;       // flips of the signature, counted apart
  std::size_t signatureSilent = 0;
};

// Reads the intact archive (it must give the true board), then each flip:
// a failure is added for each other board in checked bytes and for each
// silent skip but where the signature is gone. The counts are printed.
DamageCounts SweepDamage(const DamagePlan& plan);
std::ostream& operator<<(std::ostream& out, const DamageCounts& counts);

// The demo board, as its four files give it.
Board DemoBoard();
// Makes `folder`/BBS of the demo board's files and a note, README.TXT, of
// `note`.
void WriteBoardFolder(const std::filesystem::path& folder, const std::string& note);

// The ranges of `archive` that hold a demo board file's bytes as they are.
std::vector<ByteRange> StoredBoardFiles(const Bytes& archive);
// The ranges of [0, size) outside `ranges` (sorted, apart).
std::vector<ByteRange> OutsideOf(const std::vector<ByteRange>& ranges, std::size_t size);
// Where each header of an archive is, and the bytes of them that no check
// covers.
struct ArchiveHeaders {
  std::vector<ByteRange> headers;
  std::vector<ByteRange> unchecked;
};
// An ARJ archive's headers, each its mark, size, fields, CRC-32 and the
// size of 0 that ends its extended headers (arj on Unix writes none).
ArchiveHeaders ArjHeaders(const Bytes& arj);
// An ARC archive's headers; their names are checked by nothing.
ArchiveHeaders ArcHeaders(const Bytes& arc);

// The bits to flip of an archive of `size` bytes whose headers are
// `headers`: every bit of the headers and of the first and last 128 bytes,
// and 480 bits spread over the rest.
std::vector<std::size_t> HeaderBits(std::size_t size, const ArchiveHeaders& headers);

// The little-endian number of `size` bytes at `at`.
std::size_t LittleEndianAt(const Bytes& bytes, std::size_t at, int size);

}  // namespace qbbs::test

#include "tests/support/damage_harness.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>

#include <gtest/gtest.h>

#include "examples/generator/demo_board.h"
#include "qbbsconf/archive/archive_reader.h"
#include "qbbsconf/archive/archived_board.h"

namespace qbbs::test {

namespace fs = std::filesystem;

std::vector<Flip> BitFlips(const std::vector<std::size_t>& bits) {
  std::vector<Flip> flips;
  flips.reserve(bits.size());
  for (const std::size_t bit : bits) flips.push_back({bit / 8, static_cast<std::uint8_t>(1u << (bit % 8))});
  return flips;
}

std::vector<Flip> ByteFlips(std::size_t size) {
  std::vector<Flip> flips;
  flips.reserve(size);
  for (std::size_t at = 0; at < size; ++at) flips.push_back({at, 0xFF});
  return flips;
}

Board DemoBoard() {
  return {build::DemoConfigFile(), build::DemoMsgAreaFile(), build::DemoFileAreaFile(), build::DemoEventFile()};
}

namespace {

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Outcome OutcomeOf(const FoundBoard& found, const std::string& start) {
  if (found.problems.empty()) return found.board == DemoBoard() ? Outcome::TrueBoard : Outcome::OtherBoard;
  EXPECT_TRUE(found.problems[0].starts_with(start)) << found.problems[0];
  return Outcome::Named;
}

// What find makes of a file: nothing said (no archive, or one that gave
// neither a board nor a problem), a line naming it, or boards.
Outcome OutcomeOf(const ArchiveContents& contents) {
  if (!contents.isArchive) return Outcome::Silent;
  if (!contents.failure.empty() || !contents.problems.empty()) return Outcome::Named;
  if (contents.boards.empty()) return Outcome::Silent;
  if (contents.boards.size() == 1 && contents.boards[0].board == DemoBoard()) return Outcome::TrueBoard;
  return Outcome::OtherBoard;
}

bool Within(const std::vector<ByteRange>& ranges, std::size_t byte) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const ByteRange& range) { return byte >= range.first && byte < range.second; });
}

std::string Where(const DamagePlan& plan, const Flip& flip) {
  return plan.name + ": byte " + std::to_string(flip.at) + " of " + std::to_string(plan.archive.size()) + " XOR " +
         std::to_string(flip.mask);
}

void CountSignatureFlip(DamageCounts& counts, Outcome outcome, const std::string& where) {
  ++counts.signature;
  if (outcome == Outcome::Silent) ++counts.signatureSilent;
  EXPECT_NE(outcome, Outcome::OtherBoard) << where << " takes the signature away and gives another board";
}

void Count(DamageCounts& counts, Outcome outcome, bool unchecked, const std::string& where) {
  ++counts.tried;
  switch (outcome) {
    case Outcome::Silent:
      ++counts.silent;
      ADD_FAILURE() << where << " is passed over in silence";
      break;
    case Outcome::Named:
      ++counts.named;
      break;
    case Outcome::TrueBoard:
      ++counts.trueBoard;
      break;
    case Outcome::OtherBoard:
      if (unchecked) {
        ++counts.otherUnchecked;
      } else {
        ++counts.otherChecked;
        ADD_FAILURE() << where << " gives another board and no message";
      }
      break;
  }
}

}  // namespace

DamageReader ReadAsAFile(const fs::path& path, const std::string& said) {
  return [path, start = path.string() + ":" + said](const Bytes& archive) {
    WriteFile(path, archive);
    return OutcomeOf(ReadArchivedBoard({path.string(), std::nullopt}), start);
  };
}

DamageReader ReadInMemory() {
  return [](const Bytes& archive) { return OutcomeOf(ReadArchiveBytes(archive)); };
}

DamageCounts SweepDamage(const DamagePlan& plan) {
  DamageCounts counts;
  {
    SCOPED_TRACE(plan.name + ": the intact archive");
    EXPECT_EQ(plan.read(plan.archive), Outcome::TrueBoard);
  }
  Bytes damaged = plan.archive;
  for (const Flip& flip : plan.flips) {
    const std::string where = Where(plan, flip);
    SCOPED_TRACE(where);
    damaged[flip.at] ^= flip.mask;
    const Outcome outcome = plan.read(damaged);
    damaged[flip.at] ^= flip.mask;
    if (Within(plan.signature, flip.at)) {
      CountSignatureFlip(counts, outcome, where);
    } else {
      Count(counts, outcome, Within(plan.unchecked, flip.at), where);
    }
  }
  std::cout << plan.name << ": " << plan.archive.size() << " bytes, " << counts << "\n";
  return counts;
}

std::ostream& operator<<(std::ostream& out, const DamageCounts& counts) {
  out << counts.tried << " flips: " << counts.named << " named, " << counts.trueBoard << " the true board, "
      << counts.otherChecked << " another board, " << counts.otherUnchecked
      << " another board where the format keeps no check, " << counts.silent << " passed over in silence";
  if (counts.signature > 0) {
    out << "; " << counts.signature << " flips of the signature, " << counts.signatureSilent << " of them passed over";
  }
  return out;
}

void WriteBoardFolder(const fs::path& folder, const std::string& note) {
  fs::create_directories(folder / "BBS");
  for (const build::BoardFile& file : build::DemoBoardFiles()) WriteFile(folder / "BBS" / file.name, file.bytes);
  WriteFile(folder / "BBS" / "README.TXT", Bytes(note.begin(), note.end()));
  // One time for every file, so that the packers' headers, which keep it,
  // hold the same bytes on every run and a sweep meets the same archive.
  const std::chrono::sys_seconds noon{std::chrono::sys_days{std::chrono::year{1995} / 6 / 1} + std::chrono::hours{12}};
  const fs::file_time_type fixed = std::chrono::file_clock::from_sys(noon);
  for (const auto& entry : fs::directory_iterator(folder / "BBS")) fs::last_write_time(entry.path(), fixed);
  fs::last_write_time(folder / "BBS", fixed);
}

std::vector<ByteRange> StoredBoardFiles(const Bytes& archive) {
  std::vector<ByteRange> ranges;
  for (const build::BoardFile& file : build::DemoBoardFiles()) {
    const auto at = std::search(archive.begin(), archive.end(), file.bytes.begin(), file.bytes.end());
    if (at == archive.end()) continue;
    const auto start = static_cast<std::size_t>(at - archive.begin());
    ranges.emplace_back(start, start + file.bytes.size());
  }
  return ranges;
}

std::vector<ByteRange> OutsideOf(const std::vector<ByteRange>& ranges, std::size_t size) {
  std::vector<ByteRange> outside;
  std::size_t from = 0;
  for (const ByteRange& range : ranges) {
    if (range.first > from) outside.emplace_back(from, range.first);
    from = std::max(from, range.second);
  }
  if (from < size) outside.emplace_back(from, size);
  return outside;
}

std::size_t LittleEndianAt(const Bytes& bytes, std::size_t at, int size) {
  std::size_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

ArchiveHeaders ArjHeaders(const Bytes& arj) {
  ArchiveHeaders found;
  for (std::size_t at = 0, first = 1;; first = 0) {
    const std::size_t size = LittleEndianAt(arj, at + 2, 2);
    if (size == 0) {
      found.headers.emplace_back(at, at + 4);
      return found;
    }
    const std::size_t end = at + 4 + size + 4 + 2;
    found.headers.emplace_back(at, end);
    at = end + (first ? 0 : LittleEndianAt(arj, at + 4 + 12, 4));
  }
}

ArchiveHeaders ArcHeaders(const Bytes& arc) {
  ArchiveHeaders found;
  for (std::size_t at = 0;;) {
    const int method = arc[at + 1];
    const std::size_t size = method == 0 ? 2 : method == 1 ? 25 : 29;
    found.headers.emplace_back(at, at + size);
    if (method == 0) return found;
    found.unchecked.emplace_back(at + 2, at + 15);
    at += size + LittleEndianAt(arc, at + 15, 4);
  }
}

std::vector<std::size_t> HeaderBits(std::size_t size, const ArchiveHeaders& headers) {
  std::vector<std::size_t> bits;
  auto every = [&](std::size_t from, std::size_t to) {
    for (std::size_t bit = 8 * from; bit < 8 * std::min(to, size); ++bit) bits.push_back(bit);
  };
  every(0, 128);
  every(size - std::min<std::size_t>(size, 128), size);
  for (const ByteRange& header : headers.headers) every(header.first, header.second);
  for (std::size_t i = 0; i < 480; ++i) bits.push_back(8 * (size * i / 480) + i % 8);
  std::sort(bits.begin(), bits.end());
  bits.erase(std::unique(bits.begin(), bits.end()), bits.end());
  return bits;
}

}  // namespace qbbs::test

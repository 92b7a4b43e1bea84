// Reading a file's records many at a time and decoding each.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "board/board_files.h"
#include "board/record_layout.h"
#include "common/record_source.h"

namespace qbbs {

// Reads records 0 to count - 1 of `source` in order and hands each one,
// decoded, to `use` together with its number counted from 1. The records
// are read many at a time, in reads of at most MaxReadBytes, and never past
// record count - 1. Returns false at the first record that cannot be read
// whole; every complete record before it was handed on.
template <class Record, class Use>
bool ForEachRecord(RecordSource& source, int count, Use&& use) {
  constexpr std::size_t Size = LayoutSize<Record>();
  constexpr std::size_t PerRead = MaxReadBytes / Size;
  static_assert(PerRead > 0);
  std::array<std::uint8_t, PerRead * Size> chunk;
  for (int first = 0; first < count;) {
    const std::size_t wanted = std::min<std::size_t>(PerRead, static_cast<std::size_t>(count - first));
    const std::size_t got =
        source.ReadAt(std::uint64_t{static_cast<std::uint64_t>(first)} * Size, std::span(chunk).first(wanted * Size));
    const std::size_t whole = got / Size;
    for (std::size_t r = 0; r < whole; ++r) {
      use(first + static_cast<int>(r) + 1, DecodeRecord<Record>(std::span(chunk).subspan(r * Size, Size)));
    }
    if (whole < wanted) return false;
    first += static_cast<int>(wanted);
  }
  return true;
}

// The same over the records of a board's file that are read (records 1 to
// file.records).
template <class Record, class Use>
bool ForEachRecord(const BoardFile<Record>& file, RecordSource& source, Use&& use) {
  return ForEachRecord<Record>(source, static_cast<int>(file.records), use);
}

}  // namespace qbbs

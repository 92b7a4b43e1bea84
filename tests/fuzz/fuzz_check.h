// What every fuzz target checks of the text a report body wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/record_source.h"
#include "common/text_stream.h"

namespace qbbs::fuzz {

inline std::size_t LineEnds(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
  return count;
}

// Aborts, which the fuzzer reports, unless the body said whether it was
// complete as it should and wrote `lines` whole lines. Stored texts are
// written as held, so a CR LF inside one of them adds a line end: at most
// as many as the input holds.
inline void Expect(const std::string& text, std::size_t lines, bool complete, bool shouldBeComplete,
                   const std::uint8_t* data, std::size_t size) {
  if (complete != shouldBeComplete) std::abort();
  const std::size_t found = LineEnds(text);
  const std::size_t stored = LineEnds({reinterpret_cast<const char*>(data), size});
  if (found < lines || found > lines + stored) std::abort();
  if (!text.empty() && !text.ends_with("\r\n")) std::abort();
}

// The number of whole records among the first `count`, and how many of them
// hold an area in use (a name length byte other than 0 at their start).
struct AreaCount {
  std::size_t records = 0;
  std::size_t inUse = 0;
};
inline AreaCount CountAreas(const std::uint8_t* data, std::size_t size, std::size_t recordSize, std::size_t count) {
  AreaCount areas;
  areas.records = size / recordSize < count ? size / recordSize : count;
  for (std::size_t r = 0; r < areas.records; ++r) areas.inUse += data[r * recordSize] != 0;
  return areas;
}

// Arbitrary bytes as an area file, through `writeAll` (a report body that
// writes every area) into memory: `linesPerArea` lines for every area in use
// among the whole records read, complete when all `maxAreas` are there.
inline void CheckAreaReport(const std::uint8_t* data, std::size_t size, bool (*writeAll)(TextStream&, RecordSource&),
                            std::size_t recordSize, int maxAreas, std::size_t linesPerArea) {
  MemoryRecords areas({data, size});
  TextStream report;
  const bool complete = writeAll(report, areas);
  const AreaCount count = CountAreas(data, size, recordSize, static_cast<std::size_t>(maxAreas));
  Expect(report.Held(), linesPerArea * count.inUse, complete, count.records == static_cast<std::size_t>(maxAreas), data,
         size);
}

}  // namespace qbbs::fuzz

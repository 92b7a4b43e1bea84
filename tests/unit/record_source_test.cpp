#include <vector>

#include <gtest/gtest.h>

#include "board/record_reading.h"

namespace qbbs {
namespace {

struct Tiny {
  std::uint16_t number = 0;
  std::uint8_t mark = 0;
};

template <class Visitor>
constexpr void Layout(Visitor& v, Tiny& t) {
  v.Field("number", t.number);
  v.Field("mark", t.mark);
}

constexpr std::size_t TinySize = LayoutSize<Tiny>();
// More records than one read of 64 KiB holds, so that they take three reads.
constexpr int TinyCount = 50000;

// Records numbered in their first two bytes, as long as `size` allows.
std::vector<std::uint8_t> NumberedRecords(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t record = i / TinySize;
    bytes[i] = i % TinySize == 0 ? record & 0xFF : i % TinySize == 1 ? (record >> 8) & 0xFF : 0x5A;
  }
  return bytes;
}

// The reads asked of a source.
class WatchedRecords final : public RecordSource {
 public:
  explicit WatchedRecords(std::span<const std::uint8_t> bytes) : memory_(bytes) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    asked.push_back({offset, out.size()});
    return memory_.ReadAt(offset, out);
  }
  std::vector<std::pair<std::uint64_t, std::size_t>> asked;

 private:
  MemoryRecords memory_;
};

TEST(ForEachRecord, ReadsManyRecordsAtATimeAndNothingPastTheLast) {
  const auto bytes = NumberedRecords(TinyCount * TinySize + 1000);  // a tail never read
  WatchedRecords source(bytes);
  int handed = 0;
  EXPECT_TRUE(ForEachRecord<Tiny>(source, TinyCount, [&](int number, const Tiny& t) {
    EXPECT_EQ(number, handed + 1);
    EXPECT_EQ(t.number, static_cast<std::uint16_t>(number - 1));
    EXPECT_EQ(t.mark, 0x5A);
    ++handed;
  }));
  EXPECT_EQ(handed, TinyCount);
  ASSERT_EQ(source.asked.size(), 3u);
  std::uint64_t next = 0;
  for (const auto& [offset, size] : source.asked) {
    EXPECT_EQ(offset, next);
    EXPECT_LE(size, MaxReadBytes);
    EXPECT_EQ(size % TinySize, 0u);
    next += size;
  }
  EXPECT_EQ(next, TinyCount * TinySize);
}

TEST(ForEachRecord, HandsOnEveryCompleteRecordBeforeTheFirstIncompleteOne) {
  const std::size_t perRead = MaxReadBytes / TinySize * TinySize;
  // Cuts inside the first read, at a read's end, just after it and inside a later read.
  for (std::size_t size : {std::size_t{0}, std::size_t{2}, std::size_t{3}, perRead - 1, perRead, perRead + 1,
                           2 * perRead + 7, TinyCount * TinySize - 1}) {
    SCOPED_TRACE(size);
    const auto bytes = NumberedRecords(size);
    MemoryRecords source(bytes);
    int handed = 0;
    EXPECT_FALSE(ForEachRecord<Tiny>(source, TinyCount, [&](int number, const Tiny&) { handed = number; }));
    EXPECT_EQ(handed, static_cast<int>(size / TinySize));
  }
}

}  // namespace
}  // namespace qbbs

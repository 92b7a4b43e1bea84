// Where records are read from: a configuration file on disk, or bytes held
// in memory (tests and fuzzing run the same body code over both).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform.h"
#include "record_layout.h"

namespace qbbs {

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Reads up to out.size() bytes from byte `offset` on. Returns how many it
  // read: fewer only where the source ends or a read fails.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

// A configuration file opened with the package's access; it is never read
// past what is asked.
class ConfigFile final : public RecordSource {
 public:
  static std::optional<ConfigFile> Open(const std::string& path, platform::ConfigSharing sharing);
  ConfigFile(ConfigFile&& other) noexcept;
  ConfigFile& operator=(ConfigFile&&) = delete;
  ~ConfigFile() override;

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
  // False when the close fails.
  bool Close();

 private:
  explicit ConfigFile(int fd) : fd_(fd) {}
  int fd_;
};

class MemoryRecords final : public RecordSource {
 public:
  explicit MemoryRecords(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// The most a single read asks for.
inline constexpr std::size_t MaxReadBytes = 64 * 1024;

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

}  // namespace qbbs

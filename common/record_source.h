// Where records are read from: a configuration file on disk, or bytes held
// in memory (tests and fuzzing run the same body code over both).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "record_layout.h"

namespace qbbs {

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Fills `record` with record `index` (counting from 0) of
  // record.size() bytes; false when the source ends before or inside it.
  virtual bool Read(std::uint32_t index, std::span<std::uint8_t> record) = 0;
};

// A configuration file opened with the package's access, read one whole
// record at a time at its offset; the file is never read past what is asked.
class ConfigFile final : public RecordSource {
 public:
  static std::optional<ConfigFile> Open(const std::string& path);
  ConfigFile(ConfigFile&& other) noexcept;
  ConfigFile& operator=(ConfigFile&&) = delete;
  ~ConfigFile() override;

  bool Read(std::uint32_t index, std::span<std::uint8_t> record) override;
  // False when the close fails.
  bool Close();

 private:
  explicit ConfigFile(int fd) : fd_(fd) {}
  int fd_;
};

class MemoryRecords final : public RecordSource {
 public:
  explicit MemoryRecords(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Read(std::uint32_t index, std::span<std::uint8_t> record) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Reads records 0 to count - 1 of `source` in order and hands each one,
// decoded, to `use` together with its number counted from 1. Returns false
// at the first record that cannot be read; the ones before it were handed on.
template <class Record, class Use>
bool ForEachRecord(RecordSource& source, int count, Use&& use) {
  std::array<std::uint8_t, LayoutSize<Record>()> buffer{};
  for (int number = 1; number <= count; ++number) {
    if (!source.Read(static_cast<std::uint32_t>(number - 1), buffer)) return false;
    use(number, DecodeRecord<Record>(buffer));
  }
  return true;
}

}  // namespace qbbs

// Where records are read from: a configuration file on disk, or bytes held
// in memory (tests and fuzzing run the same body code over both).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/platform.h"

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

}  // namespace qbbs

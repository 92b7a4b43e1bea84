// Where records are read from: a configuration file on disk, or bytes held
// in memory (tests and fuzzing run the same body code over both).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "common/platform.h"

namespace qbbs {

class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Reads up to out.size() bytes from byte `offset` on. Returns how many it
  // read: fewer only where the source ends or a read fails.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

// A configuration file opened with the package's access (the lookup opens
// it, locate.h), owning its descriptor; it is never read past what is
// asked.
class ConfigFile final : public RecordSource {
 public:
  ConfigFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ConfigFile(ConfigFile&& other) noexcept;
  ConfigFile& operator=(ConfigFile&&) = delete;
  ~ConfigFile() override;

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
  // Fails with the close's C library error number.
  platform::Status Close();
  // The path it was found under.
  const std::string& Path() const { return path_; }

 private:
  int fd_;
  std::string path_;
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

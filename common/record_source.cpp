#include "record_source.h"

#include <algorithm>

#include "platform.h"

namespace qbbs {

std::optional<ConfigFile> ConfigFile::Open(const std::string& path) {
  int fd = platform::OpenConfigFile(path);
  if (fd < 0) return std::nullopt;
  return ConfigFile(fd);
}

ConfigFile::ConfigFile(ConfigFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

ConfigFile::~ConfigFile() {
  if (fd_ >= 0) platform::CloseFile(fd_);
}

bool ConfigFile::Read(std::uint32_t index, std::span<std::uint8_t> record) {
  if (fd_ < 0) return false;
  return platform::ReadAt(fd_, std::uint64_t{index} * record.size(), record);
}

bool ConfigFile::Close() {
  int fd = fd_;
  fd_ = -1;
  return fd >= 0 && platform::CloseFile(fd);
}

bool MemoryRecords::Read(std::uint32_t index, std::span<std::uint8_t> record) {
  std::uint64_t start = std::uint64_t{index} * record.size();
  if (start > bytes_.size() || bytes_.size() - start < record.size()) return false;
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start), record.size(), record.begin());
  return true;
}

}  // namespace qbbs

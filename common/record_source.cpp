#include "common/record_source.h"

#include <algorithm>
#include <cerrno>

namespace qbbs {

ConfigFile::ConfigFile(ConfigFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

ConfigFile::~ConfigFile() {
  if (fd_ >= 0) (void)platform::CloseFile(fd_);
}

std::size_t ConfigFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (fd_ < 0) return 0;
  return platform::ReadAt(fd_, offset, out);
}

platform::Status ConfigFile::Close() {
  int fd = fd_;
  fd_ = -1;
  if (fd < 0) return platform::SystemError{EBADF};
  return platform::CloseFile(fd);
}

std::size_t MemoryRecords::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset >= bytes_.size()) return 0;
  const std::size_t count = std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  return count;
}

}  // namespace qbbs

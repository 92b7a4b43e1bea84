#include "qbbsconf/archive/input_reader.h"

#include <algorithm>
#include <cstring>

#include "common/platform.h"

namespace qbbs {
namespace {

constexpr std::size_t WindowSize = 64 * 1024;

}  // namespace

InputReader::InputReader(const ArchiveInput& input) : input_(input) {
  if (input.fd < 0) {
    size_ = input.bytes.size();
    return;
  }
  const platform::Result<std::uint64_t> size = platform::SizeOf(input.fd);
  if (size) {
    size_ = *size;
  } else {
    problem_ = "cannot tell the size of the file: " + platform::ErrorText(size.Error());
  }
}

bool InputReader::Read(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (out.empty()) return problem_.empty() && offset <= size_;
  if (!problem_.empty() || offset > size_ || out.size() > size_ - offset) return false;
  if (input_.fd < 0) {
    std::copy_n(input_.bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  }
  const bool inWindow = offset >= windowStart_ && offset - windowStart_ + out.size() <= window_.size();
  if (!inWindow) {
    if (out.size() > WindowSize) return platform::ReadAt(input_.fd, offset, out) == out.size();
    window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(WindowSize, size_ - offset)));
    windowStart_ = offset;
    if (platform::ReadAt(input_.fd, offset, window_) != window_.size()) {
      window_.clear();
      return false;
    }
  }
  if (!out.empty()) std::memcpy(out.data(), window_.data() + (offset - windowStart_), out.size());
  return true;
}

}  // namespace qbbs

// ZIP members read from the archive's own records, by the decoder that the
// method table (zip_format.h) names: stored, shrink, implode and Deflate64
// by qbbsconf's own decoders, deflate by zlib, bzip2 by libbz2, LZMA and xz
// by liblzma. Each member's bytes are checked against the size and CRC-32
// of its central directory entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "qbbsconf/archive/input_reader.h"
#include "qbbsconf/archive/methods/unpacked.h"
#include "qbbsconf/archive/zip_directory.h"

namespace qbbs {

// The most bytes of one member that the decoders of its whole member give
// (shrink, implode, Deflate64): as much as the largest archive inside an
// archive that is opened, and more than any board file.
inline constexpr std::size_t MaxOwnMethodMember = std::size_t{32} << 20;

// Why the member of `entry` is not decoded at all, or empty when it is: a
// method not read here, an encrypted member, a size past what its decoder
// gives whole.
std::string ZipMemberNotRead(const ZipEntry& entry);

// The bytes of one member, decoded a piece at a time.
class ZipMemberBytes {
 public:
  ZipMemberBytes(InputReader& input, const ZipDirectory& directory, const ZipEntry& entry);
  ~ZipMemberBytes();
  ZipMemberBytes(const ZipMemberBytes&) = delete;
  ZipMemberBytes& operator=(const ZipMemberBytes&) = delete;

  // Up to `room.size()` further bytes: how many (0 at the member's end,
  // once its size and CRC-32 hold), or -1 with `problem` set.
  std::ptrdiff_t Read(std::span<std::uint8_t> room, std::string& problem);

  class Decoder;
  class Packed;

 private:
  std::ptrdiff_t Fail(std::string problem, std::string& out);

  const ZipEntry& entry_;
  std::unique_ptr<Packed> packed_;
  std::unique_ptr<Decoder> decoder_;
  std::string failed_;
  std::uint64_t given_ = 0;
  std::uint32_t crc_ = 0;
  bool ended_ = false;
};

// The member of `entry` unpacked whole, or why it cannot be.
Unpacked UnpackZipMember(InputReader& input, const ZipDirectory& directory, const ZipEntry& entry);

}  // namespace qbbs

// The members of an archive that is read from its bytes in memory and
// listed whole before its first member is given (ARJ, ARC): each member is
// decoded whole, once, when its bytes are first read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qbbsconf/archive/archive_formats.h"
#include "qbbsconf/archive/member_source.h"
#include "qbbsconf/archive/methods/unpacked.h"

namespace qbbs {

// An archive open as a file is read into memory whole; a larger one is not
// read at all.
inline constexpr std::size_t MaxWholeArchiveSize = std::size_t{64} << 20;

class ListedSource : public MemberSource {
 public:
  Step Next(MemberHeader& header, std::string& error) override;
  std::ptrdiff_t Read(std::span<std::uint8_t> room, std::string& error) override;
  bool Skip(std::string& error) override;
  // Passing over a member costs nothing, unless it has been decoded
  // already: its bytes are then best read, so that they count.
  bool SkipDecodes() const override;
  // The listing has reached the archive's end marker: nothing is left.
  std::string Finish(const std::function<bool(std::size_t)>& count) override;

 protected:
  // Takes the archive's bytes: those of `input` held in memory, or those
  // of its file read whole. False, with `failure` set, when they cannot
  // be had; `format` names the archive's format in the message.
  bool Hold(const ArchiveInput& input, std::string_view format, std::string& failure);
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  // The members as listed, or the listing's problem, which the first Next
  // gives.
  void Listed(std::vector<MemberHeader> members, std::string problem);
  // The bytes of member `index` of those listed, decoded and checked.
  virtual Unpacked Decode(std::size_t index) const = 0;

 private:
  std::ptrdiff_t Failed(std::string problem, std::string& error);

  std::string held_;  // the file's bytes, when the archive was given as one
  std::span<const std::uint8_t> bytes_;
  std::vector<MemberHeader> members_;
  std::string problem_;
  std::size_t next_ = 0;  // the member after the current one
  bool decoded_ = false;
  std::vector<std::uint8_t> current_;  // the current member's bytes, once decoded
  std::size_t given_ = 0;              // of them
  std::string failed_;                 // why the current member's bytes cannot be given
  std::uint64_t decodedInAll_ = 0;
};

}  // namespace qbbs

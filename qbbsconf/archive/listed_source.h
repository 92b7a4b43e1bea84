// The members of an archive that is read from its bytes in memory and
// listed whole before its first member is given (ARJ, ARC). A member is
// decoded as far as its bytes are read, in three steps: the first look
// (FirstLookSize, or the first read's room where larger), the head
// (HeadSize), then the whole member, checked; each step decodes from the
// member's start again. A member passed over is not decoded at all: its
// packed bytes lie where the listing says.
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
  // Passing over a member costs nothing, unless bytes decoded are left of
  // it: they are then best read, so that they count.
  bool SkipDecodes() const override;
  // The listing has reached the archive's end marker: nothing is left.
  std::string Finish(const std::function<bool(std::size_t)>& count) override;

 protected:
  // Takes the archive's bytes: those of `input` held in memory, or those
  // of its file read whole. False, with `failure` set, when they cannot
  // be had; `format` names the archive's format in the message.
  bool Hold(const ArchiveInput& input, std::string_view format, std::string& failure);
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  // Narrows the archive's bytes to those from `start` on: an archive after
  // a self-extracting program's code.
  void StartAt(std::size_t start) { bytes_ = bytes_.subspan(start); }

  // The members as listed, or the listing's problem, which the first Next
  // gives.
  void Listed(std::vector<MemberHeader> members, std::string problem);
  // The bytes of member `index` of those listed, decoded and checked; or
  // its `wanted` first bytes, unchecked, where that is fewer.
  virtual Unpacked Decode(std::size_t index, std::size_t wanted) const = 0;

 private:
  // Keeps `problem` as the current member's failure; false.
  bool Failed(std::string problem, std::string& error);
  // Decodes the current member again, to a step that holds at least
  // `wanted` bytes; false, with `error`, when it cannot be.
  bool DecodeTo(std::size_t wanted, std::string& error);

  std::string held_;  // the file's bytes, when the archive was given as one
  std::span<const std::uint8_t> bytes_;
  std::vector<MemberHeader> members_;
  std::string problem_;
  std::size_t next_ = 0;               // the member after the current one
  std::vector<std::uint8_t> current_;  // the current member's bytes decoded so far, from its start
  bool whole_ = false;                 // current_ holds the whole member, checked
  std::size_t given_ = 0;              // of them
  std::string failed_;                 // why the current member's bytes cannot be given
  std::uint64_t decodedInAll_ = 0;
};

}  // namespace qbbs

// The members of one archive, one after another, whatever reads its format:
// libarchive, liblhasa, or qbbsconf's own readers (ZIP, ARJ, ARC). The reader of boards (archive_reader.h) knows
// archives only through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace qbbs {

// The bytes of a member first looked at to tell whether it is an archive:
// enough for every signature at a file's start, so that looking at a
// member decodes little. Only where these leave a signature further in
// possible is it read on to HeadSize (archive_formats.h).
inline constexpr std::size_t FirstLookSize = 4096;

enum class MemberKind {
  Regular,
  HardLink,      // the bytes of the member named by `target`, stored before it
  SymbolicLink,  // a name, `target`, that unpacking would leave as a link
  Other,         // a folder, a device, a label: nothing to read
};

struct MemberHeader {
  std::string path;  // as stored, '/' between folders
  MemberKind kind = MemberKind::Regular;
  std::string target;  // for a link
  // For a hard link: it links the file as it stands where the link is met,
  // and one met before its target is not unpacked (tar's). Otherwise its
  // target is the file as the archive leaves it, which may come after it
  // with the bytes (cpio's).
  bool linksEarlier = false;
  bool encrypted = false;
  std::optional<std::uint64_t> size;  // the unpacked size declared, where the format declares one
  // Where the format unpacks the member among those of its name, where
  // that is not the order the members come in: a ZIP's central directory
  // entry. The name's last member so is the file left.
  std::optional<std::uint64_t> order;
  // Why the member's bytes cannot be read at all, though the archive is
  // sound: "compressed with reduce (method 3), not read", "part of a
  // multi-volume archive, not read". Empty when they can.
  std::string notRead;
};

class MemberSource {
 public:
  virtual ~MemberSource() = default;

  enum class Step { Member, End, Failed };
  // The next member's header; Failed, with `error` set, when the archive is
  // damaged or cannot be read on.
  virtual Step Next(MemberHeader& header, std::string& error) = 0;
  // Up to `room.size()` further bytes of the current member: how many were
  // given (0 at its end), or -1 with `error` set when its bytes are damaged
  // (a checksum that fails included: a format whose check comes at a
  // member's end fails its last read).
  virtual std::ptrdiff_t Read(std::span<std::uint8_t> room, std::string& error) = 0;
  // Passes over the rest of the current member; false, with `error`, when
  // the archive cannot be read on. SkipDecodes tells whether passing over
  // costs decoding (a compressed tar, a solid 7z), or leaves bytes decoded
  // already unread, so that the bytes are best read and counted instead; a
  // reader that knows each member's packed size and goes on to the next, as
  // ZIP's does, decodes nothing.
  virtual bool Skip(std::string& error) = 0;
  virtual bool SkipDecodes() const = 0;
  // Whether the current member's bytes are read as they lie in the archive,
  // decoding nothing (those of a plain tar, cpio or ISO 9660 image).
  virtual bool ReadCopies() const { return false; }
  // Once Next gave End: whatever of the archive's stream lies past its last
  // member checked to its end (a compressed stream's trailer). Empty when
  // sound; `count` is told of bytes decoded there and may stop it.
  virtual std::string Finish(const std::function<bool(std::size_t)>& count) = 0;
};

}  // namespace qbbs

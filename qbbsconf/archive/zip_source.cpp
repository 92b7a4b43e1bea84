#include "qbbsconf/archive/zip_source.h"

#include <optional>
#include <utility>

#include "qbbsconf/archive/input_reader.h"
#include "qbbsconf/archive/zip_directory.h"
#include "qbbsconf/archive/zip_format.h"
#include "qbbsconf/archive/zip_members.h"

namespace qbbs {
namespace {

constexpr std::uint8_t UnixHost = 3;
constexpr std::uint32_t UnixTypeBits = 0170000, UnixLink = 0120000, UnixFile = 0100000;
constexpr std::uint32_t DosFolder = 0x10;
// The longest target of a symbolic link that is read.
constexpr std::size_t MaxLinkTarget = 4096;

bool IsEncrypted(const ZipEntry& entry) {
  return (entry.flags & (ZipEncrypted | ZipStrongEncryption)) != 0 ||
         ZipDecoderOf(entry.method) == ZipDecoder::Encrypted;
}

// What the entry unpacks to: a folder by its name's last '/', otherwise by
// its attributes, a Unix file type where a Unix system made it and the
// MS-DOS folder bit where any other did.
MemberKind KindOf(const ZipEntry& entry) {
  if (entry.name.ends_with('/')) return MemberKind::Other;
  if (entry.hostSystem != UnixHost) {
    return (entry.externalAttributes & DosFolder) ? MemberKind::Other : MemberKind::Regular;
  }
  const std::uint32_t type = (entry.externalAttributes >> 16) & UnixTypeBits;
  if (type == UnixLink) return MemberKind::SymbolicLink;
  if (type == 0 || type == UnixFile) return MemberKind::Regular;
  return MemberKind::Other;
}

class ZipSource final : public MemberSource {
 public:
  explicit ZipSource(const ArchiveInput& input) : input_(input), directory_(ReadZipDirectory(input_)) {}

  Step Next(MemberHeader& header, std::string& error) override {
    member_.reset();
    if (!directory_.Ok()) {
      error = directory_.problem;
      return Step::Failed;
    }
    if (next_ == directory_.entries.size()) return Step::End;
    const ZipEntry& entry = directory_.entries[next_];
    header = {};
    header.path = entry.name;
    header.kind = KindOf(entry);
    header.encrypted = IsEncrypted(entry);
    header.size = entry.size;
    header.order = next_++;
    if (!header.encrypted) header.notRead = ZipMemberNotRead(entry);
    if (header.kind == MemberKind::SymbolicLink && !header.encrypted && header.notRead.empty()) {
      std::optional<std::string> target = LinkTarget(entry, error);
      if (!target) return Step::Failed;
      header.target = std::move(*target);
    }
    return Step::Member;
  }

  std::ptrdiff_t Read(std::span<std::uint8_t> room, std::string& error) override {
    if (next_ == 0 || !directory_.Ok()) {
      error = "no member has been reached to be read";
      return -1;
    }
    const ZipEntry& entry = Current();
    if (KindOf(entry) != MemberKind::Regular) return 0;
    if (!member_) member_ = std::make_unique<ZipMemberBytes>(input_, directory_, entry);
    std::string problem;
    const std::ptrdiff_t got = member_->Read(room, problem);
    if (got < 0) error = entry.name + ": " + problem;
    return got;
  }

  // The next member is found by the directory: nothing is decoded.
  bool Skip(std::string&) override {
    member_.reset();
    return true;
  }
  bool SkipDecodes() const override { return false; }

  bool ReadCopies() const override {
    return next_ > 0 && ZipDecoderOf(Current().method) == ZipDecoder::Copy && !IsEncrypted(Current());
  }

  // The directory and its end record close the archive: nothing is left.
  std::string Finish(const std::function<bool(std::size_t)>&) override { return {}; }

 private:
  const ZipEntry& Current() const { return directory_.entries[next_ - 1]; }

  // A symbolic link's target: the member's bytes.
  std::optional<std::string> LinkTarget(const ZipEntry& entry, std::string& error) {
    if (entry.size > MaxLinkTarget) {
      error = entry.name + ": a symbolic link whose target is longer than " + std::to_string(MaxLinkTarget) + " bytes";
      return std::nullopt;
    }
    const Unpacked target = UnpackZipMember(input_, directory_, entry);
    if (!target.Ok()) {
      error = entry.name + ": " + target.problem;
      return std::nullopt;
    }
    return std::string(target.bytes.begin(), target.bytes.end());
  }

  InputReader input_;
  ZipDirectory directory_;
  std::size_t next_ = 0;  // the member after the current one
  std::unique_ptr<ZipMemberBytes> member_;
};

}  // namespace

bool HasZipSignature(std::span<const std::uint8_t> head) {
  // "PK00" before the first local header: PKZIP's mark of an archive that
  // it meant to span disks and that fitted on one.
  constexpr std::uint32_t SpannedOnOne = 0x30304b50;
  return HasZipSignatureAt(head, 0, ZipLocalHeaderSignature) || HasZipSignatureAt(head, 0, ZipEndSignature) ||
         (HasZipSignatureAt(head, 0, SpannedOnOne) && HasZipSignatureAt(head, 4, ZipLocalHeaderSignature));
}

std::unique_ptr<MemberSource> OpenZipSource(const ArchiveInput& input, std::string& failure) {
  auto source = std::make_unique<ZipSource>(input);
  (void)failure;
  return source;
}

}  // namespace qbbs

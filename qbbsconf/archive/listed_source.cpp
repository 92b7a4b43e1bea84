#include "qbbsconf/archive/listed_source.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "common/platform.h"
#include "common/regular_file.h"
#include "qbbsconf/archive/archive_reader.h"

namespace qbbs {
namespace {

std::string MiB(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

bool ListedSource::Hold(const ArchiveInput& input, std::string_view format, std::string& failure) {
  if (input.fd < 0) {
    bytes_ = input.bytes;
    return true;
  }
  if (const platform::Status rewound = platform::Rewind(input.fd); !rewound) {
    failure = "cannot go back to the start of the file: " + platform::ErrorText(rewound.Error());
    return false;
  }
  bool tooLarge = false;
  int error = 0;
  std::optional<std::string> read = platform::ReadUpTo(input.fd, MaxWholeArchiveSize, tooLarge, error);
  if (!read) {
    failure = platform::ErrorText(error);
    return false;
  }
  if (tooLarge) {
    failure = "an " + std::string(format) + " archive larger than " + MiB(MaxWholeArchiveSize) +
              ", the most that is read of one";
    return false;
  }
  held_ = std::move(*read);
  bytes_ = {reinterpret_cast<const std::uint8_t*>(held_.data()), held_.size()};
  return true;
}

void ListedSource::Listed(std::vector<MemberHeader> members, std::string problem) {
  members_ = std::move(members);
  problem_ = std::move(problem);
}

MemberSource::Step ListedSource::Next(MemberHeader& header, std::string& error) {
  if (!problem_.empty()) {
    error = problem_;
    return Step::Failed;
  }
  decoded_ = false;
  current_ = {};
  given_ = 0;
  failed_.clear();
  if (next_ == members_.size()) return Step::End;
  header = members_[next_++];
  return Step::Member;
}

std::ptrdiff_t ListedSource::Failed(std::string problem, std::string& error) {
  failed_ = members_[next_ - 1].path + ": " + std::move(problem);
  error = failed_;
  return -1;
}

std::ptrdiff_t ListedSource::Read(std::span<std::uint8_t> room, std::string& error) {
  if (next_ == 0) {
    error = "no member has been reached to be read";
    return -1;
  }
  if (!failed_.empty()) {
    error = failed_;
    return -1;
  }
  const MemberHeader& member = members_[next_ - 1];
  if (member.kind != MemberKind::Regular) return 0;
  if (!decoded_) {
    if (member.encrypted) return Failed("encrypted, not read", error);
    if (!member.notRead.empty()) return Failed(member.notRead, error);
    // The decoders give a member whole: one that declares more than an
    // archive may give in all is not decoded at all.
    const std::uint64_t declared = member.size.value_or(0);
    if (declared > MaxInflatedBytes - decodedInAll_) {
      return Failed("more than " + MiB(MaxInflatedBytes) + " inflated, the limit for one archive", error);
    }
    Unpacked unpacked = Decode(next_ - 1);
    if (!unpacked.Ok()) return Failed(std::move(unpacked.problem), error);
    decodedInAll_ += unpacked.bytes.size();
    current_ = std::move(unpacked.bytes);
    decoded_ = true;
  }
  const std::size_t given = std::min(room.size(), current_.size() - given_);
  if (given > 0) std::memcpy(room.data(), current_.data() + given_, given);
  given_ += given;
  return static_cast<std::ptrdiff_t>(given);
}

bool ListedSource::Skip(std::string&) {
  current_ = {};
  given_ = 0;
  return true;
}

bool ListedSource::SkipDecodes() const { return decoded_ && given_ < current_.size(); }

std::string ListedSource::Finish(const std::function<bool(std::size_t)>&) { return {}; }

}  // namespace qbbs

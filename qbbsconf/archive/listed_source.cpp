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
  current_ = {};
  whole_ = false;
  given_ = 0;
  failed_.clear();
  if (next_ == members_.size()) return Step::End;
  header = members_[next_++];
  return Step::Member;
}

bool ListedSource::Failed(std::string problem, std::string& error) {
  failed_ = members_[next_ - 1].path + ": " + std::move(problem);
  error = failed_;
  return false;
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
  if (members_[next_ - 1].kind != MemberKind::Regular) return 0;
  if (given_ == current_.size() && !whole_ && !room.empty() && !DecodeTo(given_ + room.size(), error)) return -1;
  const std::size_t given = std::min(room.size(), current_.size() - given_);
  if (given > 0) std::memcpy(room.data(), current_.data() + given_, given);
  given_ += given;
  return static_cast<std::ptrdiff_t>(given);
}

bool ListedSource::DecodeTo(std::size_t wanted, std::string& error) {
  const MemberHeader& member = members_[next_ - 1];
  std::string problem;
  if (member.encrypted) {
    problem = "encrypted, not read";
  } else if (!member.notRead.empty()) {
    problem = member.notRead;
  }
  if (!problem.empty()) return Failed(std::move(problem), error);
  const std::uint64_t declared = member.size.value_or(0);
  std::uint64_t step = declared;
  if (current_.empty()) {
    step = std::max(wanted, FirstLookSize);
  } else if (wanted <= HeadSize) {
    step = HeadSize;
  }
  step = std::min(step, declared);
  // The decoders give a member from its start: one that declares more than
  // an archive may give in all is not decoded at all.
  if (step > MaxInflatedBytes - decodedInAll_) {
    return Failed("more than " + MiB(MaxInflatedBytes) + " inflated, the limit for one archive", error);
  }
  const bool whole = step == declared;
  Unpacked unpacked = Decode(next_ - 1, whole ? WholeMember : static_cast<std::size_t>(step));
  if (!unpacked.Ok()) return Failed(std::move(unpacked.problem), error);
  decodedInAll_ += unpacked.bytes.size();
  current_ = std::move(unpacked.bytes);
  whole_ = whole;
  return true;
}

bool ListedSource::Skip(std::string&) {
  current_ = {};
  whole_ = true;
  given_ = 0;
  return true;
}

bool ListedSource::SkipDecodes() const { return whole_ && given_ < current_.size(); }

std::string ListedSource::Finish(const std::function<bool(std::size_t)>&) { return {}; }

}  // namespace qbbs

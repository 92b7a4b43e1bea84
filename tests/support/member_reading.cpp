#include "tests/support/member_reading.h"

#include <span>

namespace qbbs::test {

ReadArchive ReadEveryMember(MemberSource& source, std::size_t room) {
  ReadArchive read;
  std::vector<std::uint8_t> piece(room);
  for (;;) {
    ReadMember member;
    const MemberSource::Step step = source.Next(member.header, read.failure);
    if (step == MemberSource::Step::Failed) return read;
    if (step == MemberSource::Step::End) break;
    for (;;) {
      const std::ptrdiff_t got = source.Read(piece, member.error);
      if (got <= 0) break;
      member.bytes.insert(member.bytes.end(), piece.begin(), piece.begin() + got);
    }
    read.members.push_back(std::move(member));
  }
  read.failure = source.Finish([](std::size_t) { return true; });
  return read;
}

}  // namespace qbbs::test

// Every member a MemberSource gives, read as the reader of boards reads
// them, for the tests of the sources of each format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qbbsconf/archive/member_source.h"

namespace qbbs::test {

struct ReadMember {
  MemberHeader header;
  std::vector<std::uint8_t> bytes;
  std::string error;  // why Read failed; its bytes are then those given before
};

struct ReadArchive {
  std::vector<ReadMember> members;
  std::string failure;  // why Next or Finish failed; empty when the archive was read to its end
};

// Reads each member in pieces of `room` bytes.
ReadArchive ReadEveryMember(MemberSource& source, std::size_t room = 4096);

}  // namespace qbbs::test

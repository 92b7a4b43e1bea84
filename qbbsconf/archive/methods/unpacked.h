// What a decoder gives for one member: its bytes, exactly as many as the
// member declares, or why the packed bytes could not be decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qbbs {

struct Unpacked {
  std::vector<std::uint8_t> bytes;
  // Empty when the member was decoded: "the packed bytes end early", "a
  // code past the end of the table", and the like.
  std::string problem;

  bool Ok() const { return problem.empty(); }
};

// How many of a member's bytes a decoder is asked for: with fewer than
// the member declares, it stops once it has given at least that many of
// its first bytes (a head, to tell what the member is), which no check
// covers, as the member's check is of its whole.
inline constexpr std::size_t WholeMember = SIZE_MAX;

// The result of a stream that could not be decoded.
Unpacked NotUnpacked(std::string problem);

}  // namespace qbbs

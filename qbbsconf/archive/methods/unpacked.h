// What a decoder gives for one member: its bytes, exactly as many as the
// member declares, or why the packed bytes could not be decoded.
#pragma once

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

// The result of a stream that could not be decoded.
Unpacked NotUnpacked(std::string problem);

}  // namespace qbbs

// The block of a message area as the report words it, for tests.
#pragma once

#include <string>
#include <vector>

#include "tests/support/report_lines.h"

namespace qbbs::test {

// The 38 lines of an area whose fields after the name are all zero;
// `heading` is the area number as the heading shows it ("  7", "200").
inline std::string NameOnlyAreaBlock(const std::string& heading, const std::string& name) {
  std::vector<std::string> lines = {"",
                                    "\x04 Message area " + heading,
                                    "  Message area name              : " + name,
                                    "  Type of mail                   : Standard",
                                    "  Messages status                : Both   ",
                                    "  Combined                       : No ",
                                    "  Aliases allowed                : No   ",
                                    "  AKA address                    : 0",
                                    "  Origin line : ",
                                    "  Allow user to delete messages  : No ",
                                    "  Maximum number of messages     : 0",
                                    "  Days to keep recieved messages : 0",
                                    "  Days to keep old messages      : 0"};
  for (int section = 0; section < 4; ++section) {
    lines.insert(lines.end(),
                 {"", "   Default New User Security     : 0", "   Default flags  - A flag       : --------",
                  "                    B flag       : --------", "                    C flag       : --------",
                  "                    D flag       : --------"});
  }
  lines.push_back("");
  return Lines(lines);
}

}  // namespace qbbs::test

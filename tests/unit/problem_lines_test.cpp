// The lines that name what an archive's reading left out: one for each
// member, but one for all the encrypted members of an archive, which names
// its board files and counts the rest.
#include "qbbsconf/archive/problem_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qbbs {
namespace {

using Lines = std::vector<std::string>;

// A board file leaves out the board of its folder, named as the reader
// names it: the archives it is in, then the folder ("" for the root).
MemberProblem Encrypted(std::vector<std::string> inside, bool boardFile) {
  MemberProblem problem{inside, std::string(EncryptedReason), {}};
  if (boardFile) {
    problem.board = {inside.begin(), inside.end() - 1};
    const std::size_t slash = inside.back().rfind('/');
    problem.board.push_back(slash == std::string::npos ? "" : inside.back().substr(0, slash));
  }
  return problem;
}

struct LinesCase {
  const char* what;
  std::vector<MemberProblem> problems;
  Lines lines;
};

TEST(ProblemLines, TheEncryptedMembersOfAnArchiveAreOneLineThatNamesItsBoardFiles) {
  const MemberProblem large{{"QBBS/MSGCFG.DAT"}, "larger than 1048576 bytes", {"QBBS"}};
  const std::vector<LinesCase> cases = {
      {"nothing left out", {}, {}},
      {"one member too large", {large}, {"b.zip:QBBS/MSGCFG.DAT: larger than 1048576 bytes"}},
      {"four encrypted board files and a note",
       {Encrypted({"BBS/EVENTCFG.DAT"}, true), Encrypted({"BBS/FILECFG.DAT"}, true),
        Encrypted({"BBS/README.TXT"}, false), Encrypted({"BBS/MSGCFG.DAT"}, true),
        Encrypted({"BBS/QUICKCFG.DAT"}, true)},
       {"b.zip: encrypted, not read: BBS/EVENTCFG.DAT, BBS/FILECFG.DAT, BBS/MSGCFG.DAT, BBS/QUICKCFG.DAT and 1 other "
        "member"}},
      {"one encrypted board file and two other members",
       {Encrypted({"A.TXT"}, false), Encrypted({"QUICKCFG.DAT"}, true), Encrypted({"B.TXT"}, false)},
       {"b.zip: encrypted, not read: QUICKCFG.DAT and 2 other members"}},
      {"encrypted members that are no board files",
       {Encrypted({"README.TXT"}, false), Encrypted({"old.zip"}, false)},
       {"b.zip: encrypted, not read: 2 members, no board file among them"}},
      {"one encrypted member",
       {Encrypted({"README.TXT"}, false)},
       {"b.zip: encrypted, not read: 1 member, no board file among them"}},
      {"encrypted members of two archives, another problem between",
       {Encrypted({"in.zip", "Q/QUICKCFG.DAT"}, true), large, Encrypted({"QUICKCFG.DAT"}, true),
        Encrypted({"in.zip", "Q/MSGCFG.DAT"}, true)},
       {"b.zip:in.zip: encrypted, not read: Q/MSGCFG.DAT, Q/QUICKCFG.DAT",
        "b.zip:QBBS/MSGCFG.DAT: larger than 1048576 bytes", "b.zip: encrypted, not read: QUICKCFG.DAT"}},
  };
  for (const LinesCase& c : cases) EXPECT_EQ(ProblemLines("b.zip", c.problems), c.lines) << c.what;
}

}  // namespace
}  // namespace qbbs

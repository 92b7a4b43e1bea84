#include "qbbsconf/archive/problem_lines.h"

#include <algorithm>
#include <cstddef>
#include <map>

namespace qbbs {
namespace {

// The encrypted members of one archive (the outermost, or one inside it).
struct Encrypted {
  std::size_t line = 0;  // where its line goes
  std::vector<std::string> boardFiles;
  std::size_t others = 0;
};

std::string Members(std::size_t count) { return std::to_string(count) + (count == 1 ? " member" : " members"); }

// The board files in byte order, whatever order the archive holds them in.
std::string EncryptedLine(Encrypted encrypted) {
  std::sort(encrypted.boardFiles.begin(), encrypted.boardFiles.end());
  std::string text;
  for (const std::string& name : encrypted.boardFiles) text += (text.empty() ? "" : ", ") + name;
  if (text.empty()) return Members(encrypted.others) + ", no board file among them";
  if (encrypted.others > 0) {
    text += " and " + std::to_string(encrypted.others) + (encrypted.others == 1 ? " other member" : " other members");
  }
  return text;
}

}  // namespace

std::vector<std::string> ProblemLines(const std::string& path, const std::vector<MemberProblem>& problems) {
  std::vector<std::string> lines;
  std::map<std::vector<std::string>, Encrypted> encrypted;  // by the archive that holds the members
  for (const MemberProblem& problem : problems) {
    if (problem.reason != EncryptedReason || problem.inside.empty()) {
      lines.push_back(path + ":" + InsideText(problem.inside) + ": " + problem.reason);
      continue;
    }
    const std::vector<std::string> archive(problem.inside.begin(), problem.inside.end() - 1);
    const auto [group, added] = encrypted.try_emplace(archive);
    if (added) {
      group->second.line = lines.size();
      lines.emplace_back();
    }
    // A member that leaves a board out is one of its files.
    if (problem.board.empty()) {
      ++group->second.others;
    } else {
      group->second.boardFiles.push_back(problem.inside.back());
    }
  }
  for (const auto& [archive, members] : encrypted) {
    const std::string where = archive.empty() ? path : path + ":" + InsideText(archive);
    lines[members.line] = where + ": " + std::string(EncryptedReason) + ": " + EncryptedLine(members);
  }
  return lines;
}

}  // namespace qbbs

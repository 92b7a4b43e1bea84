#include "qbbsconf/archive/archived_board.h"

#include <set>

#include "common/locate.h"
#include "common/platform.h"
#include "qbbsconf/archive/archive_reader.h"
#include "qbbsconf/archive/problem_lines.h"
#include "qbbsconf/store/board_reading.h"

namespace qbbs {
namespace {

// INSIDE as InsideText writes it: the folder (after the last ':') without a
// leading "./" or a trailing "/", the root ("/" too) as ".". A leading "/"
// stays: an archive may hold members by absolute names, and their folder
// is named so.
std::string NormalInside(std::string inside) {
  const std::size_t colon = inside.rfind(':');
  std::string_view folder(inside);
  folder.remove_prefix(colon == std::string::npos ? 0 : colon + 1);
  while (folder.starts_with("./")) folder.remove_prefix(2);
  while (folder.ends_with('/')) folder.remove_suffix(1);
  if (folder.empty()) folder = ".";
  return inside.substr(0, colon == std::string::npos ? 0 : colon + 1) + std::string(folder);
}

// The place that names `inside` best: the same text, otherwise the first
// that differs from it only in the case of its letters.
std::optional<std::string> PlaceOf(const std::set<std::string>& places, const std::string& wanted) {
  if (places.contains(wanted)) return wanted;
  for (const std::string& place : places) {
    if (SameNameIgnoringCase(place, wanted)) return place;
  }
  return std::nullopt;
}

}  // namespace

FoundBoard ReadArchivedBoard(const ArchiveOperand& operand) {
  FoundBoard found;
  const std::string& path = operand.archive;
  auto fail = [&](const std::string& problem) {
    found.problems.push_back(problem);
    return found;
  };
  std::string problem;
  const int fd = OpenRegularFile(path, true, problem);
  if (fd < 0) return fail(problem);
  ArchiveContents contents = ReadArchiveFile(fd);
  (void)platform::CloseFile(fd);
  if (!contents.isArchive) return fail(path + ": not an archive of a format qbbsconf reads");
  if (!contents.failure.empty()) return fail(path + ": cannot be read: " + contents.failure);

  // Every folder that holds board files, those left out included.
  std::set<std::string> places;
  for (const ArchivedBoard& board : contents.boards) places.insert(InsideText(board.inside));
  for (const MemberProblem& left : contents.problems) {
    if (!left.board.empty()) places.insert(InsideText(left.board));
  }
  auto problemsOf = [&](const std::optional<std::string>& place) {
    std::vector<MemberProblem> named;
    for (const MemberProblem& left : contents.problems) {
      if (!place || (!left.board.empty() && InsideText(left.board) == *place)) named.push_back(left);
    }
    for (std::string& line : ProblemLines(path, named)) found.problems.push_back(std::move(line));
  };

  std::optional<std::string> place;
  if (operand.inside) {
    place = PlaceOf(places, NormalInside(*operand.inside));
    if (!place) {
      problemsOf(std::nullopt);
      return fail(path + ":" + *operand.inside + ": no board files there");
    }
  } else if (places.size() == 1) {
    place = *places.begin();
  } else if (places.empty()) {
    problemsOf(std::nullopt);
    return fail(path + ": holds no board files");
  } else {
    fail(path + ": several folders hold board files; name one as " + path + ":FOLDER");
    for (const std::string& each : places) fail("  " + path + ":" + each);
    return found;
  }
  for (ArchivedBoard& board : contents.boards) {
    if (InsideText(board.inside) == *place) {
      found.board = std::move(board.board);
      return found;
    }
  }
  problemsOf(place);
  return found;
}

}  // namespace qbbs

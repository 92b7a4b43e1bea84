#include "qbbsconf/archive/archived_board.h"

#include <algorithm>
#include <set>
#include <vector>

#include "common/locate.h"
#include "common/platform.h"
#include "qbbsconf/archive/archive_reader.h"
#include "qbbsconf/archive/problem_lines.h"
#include "qbbsconf/store/board_files.h"
#include "qbbsconf/store/board_reading.h"

namespace qbbs {
namespace {

// INSIDE as InsideText writes it: the folder (after the last ':') as
// unpacking makes it (UnpackedFolder: no "." or empty components, a
// leading "/" kept), the root ("/" too) as ".".
std::string NormalInside(const std::string& inside) {
  const std::size_t colon = inside.rfind(':');
  const std::size_t start = colon == std::string::npos ? 0 : colon + 1;
  const std::optional<std::string> folder = UnpackedFolder(std::string_view(inside).substr(start));
  if (!folder) return inside;
  return inside.substr(0, start) + (folder->empty() ? "." : *folder);
}

// The place that `wanted` names: the same text, as `find` writes it (a
// folder's name may hold ':', as "C:" does); otherwise its normal form, and
// last the first place that differs from that only in the case of its
// letters.
std::optional<std::string> PlaceOf(const std::set<std::string>& places, const std::string& wanted) {
  if (places.contains(wanted)) return wanted;
  const std::string normal = NormalInside(wanted);
  if (places.contains(normal)) return normal;
  for (const std::string& place : places) {
    if (SameNameIgnoringCase(place, normal)) return place;
  }
  return std::nullopt;
}

// The places inside the archive member `wanted`, where INSIDE names an
// archive inside this one rather than a folder: its folders that hold
// board files, as the folders of an archive named at the top are.
std::vector<std::string> PlacesWithin(const std::set<std::string>& places, const std::string& wanted) {
  std::vector<std::string> within;
  for (const std::string& member : {wanted, NormalInside(wanted)}) {
    for (const std::string& place : places) {
      if (place.starts_with(member + ':') && std::find(within.begin(), within.end(), place) == within.end()) {
        within.push_back(place);
      }
    }
    if (!within.empty()) break;
  }
  return within;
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
    place = PlaceOf(places, *operand.inside);
    if (!place && operand.insideAsGiven) place = PlaceOf(places, *operand.insideAsGiven);
    const std::string named = path + ":" + operand.insideAsGiven.value_or(*operand.inside);
    std::vector<std::string> within;
    if (!place) within = PlacesWithin(places, *operand.inside);
    if (within.size() == 1) place = within.front();
    if (within.size() > 1) {
      fail(named + ": several folders hold board files; name one as " + named + ":FOLDER");
      for (const std::string& each : within) fail("  " + path + ":" + each);
      return found;
    }
    if (!place) {
      problemsOf(std::nullopt);
      return fail(named + ": no board files there");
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

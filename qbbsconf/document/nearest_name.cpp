#include "qbbsconf/document/nearest_name.h"

#include <algorithm>
#include <vector>

namespace qbbs {

std::size_t EditDistance(std::string_view from, std::string_view to) {
  // Three rows of the table: the row of the previous character but one,
  // the previous one and this one.
  const std::size_t width = to.size() + 1;
  std::vector<std::size_t> twoBack(width), back(width), row(width);
  for (std::size_t j = 0; j < width; ++j) back[j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j < width; ++j) {
      const std::size_t changed = from[i - 1] == to[j - 1] ? 0 : 1;
      row[j] = std::min({back[j] + 1, row[j - 1] + 1, back[j - 1] + changed});
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
        row[j] = std::min(row[j], twoBack[j - 2] + 1);
      }
    }
    std::swap(twoBack, back);
    std::swap(back, row);
  }
  return back[to.size()];
}

std::optional<std::string_view> NearestName(std::string_view given, std::span<const std::string_view> known) {
  constexpr std::size_t MostEdits = 2;
  std::optional<std::string_view> nearest;
  std::size_t nearestEdits = MostEdits + 1;
  for (const std::string_view name : known) {
    if (name == given) return std::nullopt;
    const std::size_t edits = EditDistance(given, name);
    if (edits < nearestEdits && 2 * edits < given.size()) {
      nearest = name;
      nearestEdits = edits;
    }
  }
  return nearest;
}

std::string DidYouMean(std::string_view given, std::span<const std::string_view> known) {
  const std::optional<std::string_view> nearest = NearestName(given, known);
  return nearest ? "; did you mean " + std::string(*nearest) + "?" : "";
}

}  // namespace qbbs

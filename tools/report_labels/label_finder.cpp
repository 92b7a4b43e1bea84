#include "tools/report_labels/label_finder.h"

namespace qbbs::labels {
namespace {

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::size_t Indent(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

// The label of a line "label: value". A label that starts further in than
// the lines above it continues the label of the first line above that
// starts further out, after its " - " ("Default flags  - A flag", then
// "B flag"); an empty label is that of a name on the line before.
std::string LabeledLine(const std::vector<std::string_view>& lines, std::size_t index, std::size_t colon) {
  const std::string_view label = Trimmed(lines[index].substr(0, colon));
  if (label.empty()) return index > 0 ? std::string(Trimmed(lines[index - 1])) : "";
  const std::size_t start = Indent(lines[index]);
  for (std::size_t above = index; above-- > 0;) {
    if (Indent(lines[above]) >= start) continue;
    const std::string_view head = lines[above];
    if (start >= 2 && head.size() > start && head.substr(start - 2, 2) == "- ") {
      return std::string(Trimmed(head.substr(0, start))) + " " + std::string(label);
    }
    break;
  }
  return std::string(label);
}

// The heading of the table column at `column` of a row: the word of the
// heading line (above the rule of hyphens) over that column, words being
// parted by two spaces or more.
std::string ColumnHeading(const std::vector<std::string_view>& lines, std::size_t row, std::size_t column) {
  for (std::size_t rule = row; rule-- > 1;) {
    const std::string_view line = lines[rule];
    if (line.find('-') == std::string_view::npos || line.find_first_not_of("- ") != std::string_view::npos) continue;
    const std::string_view heading = lines[rule - 1];
    std::size_t best = std::string_view::npos, bestStart = 0, bestEnd = 0;
    for (std::size_t start = heading.find_first_not_of(' '); start != std::string_view::npos;) {
      std::size_t end = heading.find("  ", start);
      if (end == std::string_view::npos) end = heading.size();
      const std::size_t distance = column < start ? start - column : column >= end ? column - end + 1 : 0;
      if (distance < best) {
        best = distance;
        bestStart = start;
        bestEnd = end;
      }
      start = heading.find_first_not_of(' ', end);
    }
    return std::string(Trimmed(heading.substr(bestStart, bestEnd - bestStart)));
  }
  return "";
}

}  // namespace

std::string LabelOfChange(std::string_view plain, std::string_view changed) {
  const std::vector<std::string_view> before = LinesOf(plain);
  const std::vector<std::string_view> after = LinesOf(changed);
  for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const std::size_t colon = after[i].find(": ");
    if (colon != std::string_view::npos) return LabeledLine(after, i, colon);
    std::size_t column = 0;
    while (column < before[i].size() && column < after[i].size() && before[i][column] == after[i][column]) ++column;
    return ColumnHeading(after, i, column);
  }
  return "";
}

}  // namespace qbbs::labels

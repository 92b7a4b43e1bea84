// Report text as lines: every line of a report ends with CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qbbs::test {

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The lines of a text, without their CR LF.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// How many lines a text holds: its CR LF pairs.
inline std::size_t LineCount(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++count;
  return count;
}

inline std::string Spaces(std::size_t count) { return std::string(count, ' '); }

}  // namespace qbbs::test

// What a program wrote, as lines: each ends with '\n', and a last one may
// lack it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qbbs::test {

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

}  // namespace qbbs::test

// The letter case changes the tests need: on ASCII letters only, as the
// programs change the case of names and paths.
#pragma once

#include <string>

namespace qbbs::test {

inline std::string Capitals(const std::string& text) {
  std::string capitals = text;
  for (char& c : capitals) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return capitals;
}

inline std::string SmallLetters(const std::string& text) {
  std::string small = text;
  for (char& c : small) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return small;
}

}  // namespace qbbs::test

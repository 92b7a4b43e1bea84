// Banner lines as the programs' documentation words them, for comparing
// whole outputs in end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/program_run.h"

namespace qbbs::test {

inline const std::string CopyrightText = "Copyright (C) 2026 The Config Dump Tools Authors";
// Cursor to the top left, then erase the whole screen.
inline const std::string ClearScreen = "\x1b[H\x1b[2J";

// 0xDB and 0xB0 are the full block and light shade of code page 437: single bytes, not UTF-8, so
// the outputs are compared as bytes.
inline std::string SolidRowText() { return Spaces(3) + std::string(73, '\xDB'); }
inline std::string ShadedRowText() { return Spaces(3) + std::string(73, '\xB0'); }
// The two spaces at the end are part of the line and count in a comparison.
inline std::string TitleLineText(std::size_t indent, const std::string& title) {
  return Spaces(indent) + "\xDB\xB0\xDB\xB0" + Spaces(3) + title + Spaces(3) + "\xB0\xDB\xB0\xDB" + Spaces(2);
}
inline std::string CopyrightLineText(std::size_t indent) { return Spaces(indent) + CopyrightText; }
inline std::string RuleLineText(std::size_t indent) { return Spaces(indent) + std::string(59, '-'); }
inline std::string VersionLineText() {
  return Spaces(24) + "\xDB\xB0\xDB\xB0" + "   Version 1.00   " + "\xB0\xDB\xB0\xDB";
}

// The console banner, CR LF after each line: `emptyBeforeTitle` empty lines
// stand between the shaded row and the title line.
inline std::string ScreenBannerText(const std::string& title, std::size_t indent, int emptyBeforeTitle) {
  std::vector<std::string> lines = {"", SolidRowText(), ShadedRowText()};
  for (int i = 0; i < emptyBeforeTitle; ++i) lines.push_back("");
  std::vector<std::string> rest = {TitleLineText(indent, title),
                                   "",
                                   "",
                                   CopyrightLineText(10),
                                   RuleLineText(9),
                                   "",
                                   "",
                                   VersionLineText(),
                                   "",
                                   "",
                                   "",
                                   "",
                                   SolidRowText(),
                                   ShadedRowText(),
                                   "",
                                   ""};
  lines.insert(lines.end(), rest.begin(), rest.end());
  return Lines(lines);
}

}  // namespace qbbs::test

// The building blocks of the programs' banners, each one line of text
// (without its line end), and the screen banner they share.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/fixed_text.h"

namespace qbbs {

class TextStream;

#ifndef QBBS_VERSION
#error "QBBS_VERSION is the project's version, defined by the build"
#endif
inline constexpr std::string_view ProgramVersion = QBBS_VERSION;
inline constexpr std::string_view CopyrightNotice = "Copyright (C) 2026 The Config Dump Tools Authors";

ShortText SolidRow();
ShortText ShadedRow();
ShortText TitleLine(std::size_t indent, std::string_view title);
ShortText CopyrightLine(std::size_t indent = 10);
ShortText RuleLine(std::size_t indent = 9);
ShortText VersionLine();

// How the screen banner of a program differs from the others'.
struct ScreenBannerLayout {
  std::string_view title;
  std::size_t titleIndent;
  std::size_t emptyLinesBeforeTitle;
};

// The screen banner: an empty line, the solid and shaded rows, the title,
// copyright, rule and version lines, the rows again and two empty lines.
void WriteScreenBanner(TextStream& console, const ScreenBannerLayout& layout);

}  // namespace qbbs

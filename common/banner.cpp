#include "banner.h"

#include "text_stream.h"

namespace qbbs {
namespace {

constexpr std::string_view LeftOrnament = "\xDB\xB0\xDB\xB0";
constexpr std::string_view RightOrnament = "\xB0\xDB\xB0\xDB";

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

void EmptyLines(TextStream& stream, int count) {
  for (int i = 0; i < count; ++i) stream.EndLine();
}

}  // namespace

std::string SolidRow() { return Spaces(3) + std::string(73, '\xDB'); }

std::string ShadedRow() { return Spaces(3) + std::string(73, '\xB0'); }

std::string TitleLine(std::size_t indent, std::string_view title) {
  std::string line = Spaces(indent);
  line.append(LeftOrnament).append(Spaces(3)).append(title).append(Spaces(3));
  line.append(RightOrnament).append(Spaces(2));
  return line;
}

std::string CopyrightLine(std::size_t indent) { return Spaces(indent).append(CopyrightNotice); }

std::string RuleLine(std::size_t indent) { return Spaces(indent) + std::string(59, '-'); }

std::string VersionLine() {
  std::string line = Spaces(24);
  line.append(LeftOrnament).append("   Version ").append(ProgramVersion).append(Spaces(3));
  line.append(RightOrnament);
  return line;
}

void WriteScreenBanner(TextStream& console, const ScreenBannerLayout& layout) {
  EmptyLines(console, 1);
  console.BannerLine(SolidRow());
  console.BannerLine(ShadedRow());
  EmptyLines(console, static_cast<int>(layout.emptyLinesBeforeTitle));
  console.BannerLine(TitleLine(layout.titleIndent, layout.title));
  EmptyLines(console, 2);
  console.BannerLine(CopyrightLine());
  console.BannerLine(RuleLine());
  EmptyLines(console, 2);
  console.BannerLine(VersionLine());
  EmptyLines(console, 4);
  console.BannerLine(SolidRow());
  console.BannerLine(ShadedRow());
  EmptyLines(console, 2);
}

}  // namespace qbbs

#include "common/banner.h"

#include "common/text_stream.h"

namespace qbbs {
namespace {

constexpr std::string_view LeftOrnament = "\xDB\xB0\xDB\xB0";
constexpr std::string_view RightOrnament = "\xB0\xDB\xB0\xDB";

ShortText Spaces(std::size_t count) { return ShortText(count, ' '); }

void EmptyLines(TextStream& stream, int count) {
  for (int i = 0; i < count; ++i) stream.EndLine();
}

}  // namespace

ShortText SolidRow() { return Spaces(3).Append(73, '\xDB'); }

ShortText ShadedRow() { return Spaces(3).Append(73, '\xB0'); }

ShortText TitleLine(std::size_t indent, std::string_view title) {
  ShortText line = Spaces(indent);
  line.Append(LeftOrnament).Append(3, ' ').Append(title).Append(3, ' ');
  line.Append(RightOrnament).Append(2, ' ');
  return line;
}

ShortText CopyrightLine(std::size_t indent) { return Spaces(indent).Append(CopyrightNotice); }

ShortText RuleLine(std::size_t indent) { return Spaces(indent).Append(59, '-'); }

ShortText VersionLine() {
  ShortText line = Spaces(24);
  line.Append(LeftOrnament).Append("   Version ").Append(ProgramVersion).Append(3, ' ');
  line.Append(RightOrnament);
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

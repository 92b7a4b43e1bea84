#include "file_area_report.h"

#include <string>

#include "record_source.h"
#include "renderers.h"
#include "security_block.h"
#include "text_stream.h"

namespace qbbs {
namespace {

// The B, C and D labels are the same in all three sections.
constexpr std::string_view FlagsBLabel = "                    B flag   : ";
constexpr std::string_view FlagsCLabel = "                    C flag   : ";
constexpr std::string_view FlagsDLabel = "                    D flag   : ";

constexpr SecurityLabels DownloadLabels{"   File Down Load Security   : ", "   D/l     flags  - A flag   : ",
                                        FlagsBLabel, FlagsCLabel, FlagsDLabel};
constexpr SecurityLabels SearchLabels{"   File Search Security      : ", "   Search  flags  - A flag   : ",
                                      FlagsBLabel, FlagsCLabel, FlagsDLabel};
constexpr SecurityLabels TemplateLabels{"   File Templete Security    : ", "   Templete flags - A flag   : ",
                                        FlagsBLabel, FlagsCLabel, FlagsDLabel};

}  // namespace

void WriteFileAreaBlock(TextStream& report, int areaNumber, const FileAreaRecord& area) {
  report.EndLine();
  report.Line("- File area " + RightJustified(areaNumber, 3));
  report.EndLine();
  report.Write("  File area name             : ");
  report.Line(area.areaName.Text());
  report.Write("  File path                  : ");
  report.Line(area.filePath.Text());
  report.Write("  List path                  : ");
  report.Line(area.listPath.Text());
  report.Write("  Allow uploads              : ");
  report.Line(YesNoText(area.allowUploads));
  report.Write("  Ignore K file ratio        : ");
  report.Line(YesNoText(area.ignoreKFileRatio));
  report.Write("  Ignore Ratios in this area : ");
  report.Line(YesNoText(area.ignoreRatios));
  WriteSecurityBlock(report, DownloadLabels, area.downloadSecurity);
  report.EndLine();
  WriteSecurityBlock(report, SearchLabels, area.searchSecurity);
  report.EndLine();
  WriteSecurityBlock(report, TemplateLabels, area.templateSecurity);
  report.EndLine();
}

bool WriteFileAreas(TextStream& report, RecordSource& areas) {
  return ForEachRecord<FileAreaRecord>(areas, MaxFileAreas, [&](int areaNumber, const FileAreaRecord& area) {
    if (!area.areaName.Empty()) WriteFileAreaBlock(report, areaNumber, area);
  });
}

}  // namespace qbbs

#include "filedump/file_area_report.h"

#include "board/record_reading.h"
#include "common/renderers.h"
#include "common/security_block.h"
#include "common/text_stream.h"

namespace qbbs {
namespace {

// The B, C and D labels are the same in all three sections.
constexpr std::string_view FlagsBLabel = "                    B flag   : ";
constexpr std::string_view FlagsCLabel = "                    C flag   : ";
constexpr std::string_view FlagsDLabel = "                    D flag   : ";

constexpr SecurityLabels DownloadLabels{
    "   File Down Load Security   : ", "   D/l     flags  - A flag   : ", FlagsBLabel, FlagsCLabel, FlagsDLabel};
constexpr SecurityLabels SearchLabels{"   File Search Security      : ", "   Search  flags  - A flag   : ", FlagsBLabel,
                                      FlagsCLabel, FlagsDLabel};
constexpr SecurityLabels TemplateLabels{
    "   File Templete Security    : ", "   Templete flags - A flag   : ", FlagsBLabel, FlagsCLabel, FlagsDLabel};

}  // namespace

void WriteFileAreaBlock(TextStream& report, int areaNumber, const FileAreaRecord& area) {
  report.EndLine();
  report.Line("- File area ", RightJustified(areaNumber, 3));
  report.EndLine();
  report.Line("  File area name             : ", area.areaName.Text());
  report.Line("  File path                  : ", area.filePath.Text());
  report.Line("  List path                  : ", area.listPath.Text());
  report.Line("  Allow uploads              : ", YesNoText(area.allowUploads));
  report.Line("  Ignore K file ratio        : ", YesNoText(area.ignoreKFileRatio));
  report.Line("  Ignore Ratios in this area : ", YesNoText(area.ignoreRatios));
  WriteSecurityBlock(report, DownloadLabels, area.downloadSecurity);
  report.EndLine();
  WriteSecurityBlock(report, SearchLabels, area.searchSecurity);
  report.EndLine();
  WriteSecurityBlock(report, TemplateLabels, area.templateSecurity);
  report.EndLine();
}

bool WriteAllFileAreas(TextStream& report, RecordSource& areas) {
  return ForEachRecord<FileAreaRecord>(areas, MaxFileAreas, [&](int areaNumber, const FileAreaRecord& area) {
    if (!area.areaName.Empty()) WriteFileAreaBlock(report, areaNumber, area);
  });
}

}  // namespace qbbs

// The lines of a file area's block in 275DARU.OUT: each line's label,
// written as the report writes it, and the field it shows. The block
// prints them (file_area_report.cpp); qbbsconf reads the labels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/file_area_record.h"
#include "report/field_lines.h"

namespace qbbs {

inline constexpr FieldLine<FileAreaRecord> FileAreaLines[] = {
    {"  File area name             : ", "areaName"},         {"  File path                  : ", "filePath"},
    {"  List path                  : ", "listPath"},         {"  Allow uploads              : ", "allowUploads"},
    {"  Ignore K file ratio        : ", "ignoreKFileRatio"}, {"  Ignore Ratios in this area : ", "ignoreRatios"},
};

// The B, C and D labels are the same in all three sections.
inline constexpr std::string_view FlagsBLabel = "                    B flag   : ";
inline constexpr std::string_view FlagsCLabel = "                    C flag   : ";
inline constexpr std::string_view FlagsDLabel = "                    D flag   : ";

// The download, file search and file template security, in report order.
inline constexpr SecurityLines<FileAreaRecord> FileAreaSecurityLines[] = {
    {"downloadSecurity",
     {"   File Down Load Security   : ", "   D/l     flags  - A flag   : ", FlagsBLabel, FlagsCLabel, FlagsDLabel}},
    {"searchSecurity",
     {"   File Search Security      : ", "   Search  flags  - A flag   : ", FlagsBLabel, FlagsCLabel, FlagsDLabel}},
    {"templateSecurity",
     {"   File Templete Security    : ", "   Templete flags - A flag   : ", FlagsBLabel, FlagsCLabel, FlagsDLabel}},
};

// The label of every field the block shows, by its path.
inline std::vector<FieldLabel> FiledumpLabels() {
  std::vector<FieldLabel> labels;
  AddLabels<FileAreaRecord>(FileAreaLines, labels);
  for (const SecurityLines<FileAreaRecord>& block : FileAreaSecurityLines) AddLabels(block, labels);
  return labels;
}

}  // namespace qbbs

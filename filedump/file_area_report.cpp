/*
 * Prints the report block of each file area that has a name, taking the labels from the line
 * tables and the values from the record.
 */
#include "filedump/file_area_report.h"

#include "board/board_files.h"
#include "board/record_reading.h"
#include "common/renderers.h"
#include "common/text_stream.h"
#include "filedump/file_area_lines.h"
#include "report/line_printing.h"

namespace qbbs {

void WriteFileAreaBlock(TextStream& report, int areaNumber, const FileAreaRecord& area) {
  const ShownFields<FileAreaRecord> shown(area);
  report.EndLine();
  report.Line("- File area ", RightJustified(areaNumber, 3));
  report.EndLine();
  WriteFieldLines<FileAreaRecord>(report, FileAreaLines, shown);
  // Five lines and an empty one per section make 18, which with the heading's three and six fields
  // gives 27.
  for (const SecurityLines<FileAreaRecord>& block : FileAreaSecurityLines) {
    WriteSecurityLines(report, block, shown);
    report.EndLine();
  }
}

bool WriteAllFileAreas(TextStream& report, RecordSource& areas) {
  return ForEachRecord(FileAreaFile, areas, [&](int areaNumber, const FileAreaRecord& area) {
    // Skipped slots still count, so area numbers match file positions.
    if (!area.areaName.Empty()) WriteFileAreaBlock(report, areaNumber, area);
  });
}

}  // namespace qbbs

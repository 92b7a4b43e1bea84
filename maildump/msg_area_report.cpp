#include "maildump/msg_area_report.h"

#include "board/board_files.h"
#include "board/record_reading.h"
#include "common/renderers.h"
#include "common/text_stream.h"
#include "maildump/msg_area_lines.h"
#include "report/line_printing.h"

namespace qbbs {

void WriteAreaBlock(TextStream& report, int areaNumber, const MsgAreaRecord& area) {
  const ShownFields<MsgAreaRecord> shown(area);
  report.EndLine();
  report.Line("\x04 Message area ", RightJustified(areaNumber, 3));
  WriteFieldLines<MsgAreaRecord>(report, AreaLines, shown);
  for (const SecurityLines<MsgAreaRecord>& block : AreaSecurityLines) {
    report.EndLine();
    WriteSecurityLines(report, block, shown);
  }
  report.EndLine();
}

bool WriteAllAreas(TextStream& report, RecordSource& areas) {
  return ForEachRecord(MsgAreaFile, areas, [&](int areaNumber, const MsgAreaRecord& area) {
    if (!area.areaName.Empty()) WriteAreaBlock(report, areaNumber, area);
  });
}

}  // namespace qbbs

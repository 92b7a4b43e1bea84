// The per-area blocks of the MAILDUMP report.
#pragma once

#include "board/msg_area_record.h"

namespace qbbs {

class RecordSource;
class TextStream;

// The 38 lines of one area (msg_area_lines.h), headed by its number, from
// an empty line to an empty line.
void WriteAreaBlock(TextStream& report, int areaNumber, const MsgAreaRecord& area);

// One block for each area 1 to 200 of `areas` whose name is not empty.
// Returns false when a record cannot be read; the blocks of the areas before
// it have then been written.
bool WriteAllAreas(TextStream& report, RecordSource& areas);

}  // namespace qbbs

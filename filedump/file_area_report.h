// The per-area blocks of the FILEDUMP report.
#pragma once

#include "board/file_area_record.h"

namespace qbbs {

class RecordSource;
class TextStream;

// The 27-line block of one file area in use (file_area_lines.h): heading,
// names and paths, the three switches and the download, file search and
// file template security, each section followed by an empty line.
void WriteFileAreaBlock(TextStream& report, int areaNumber, const FileAreaRecord& area);

// Reads areas 1 to 200 from `areas` in turn and writes the block of each one
// in use. Returns false when a record cannot be read; the blocks of the
// areas before it have then been written.
bool WriteAllFileAreas(TextStream& report, RecordSource& areas);

}  // namespace qbbs

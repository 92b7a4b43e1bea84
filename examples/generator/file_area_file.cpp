/*
 * Lays out each file area as a 234-byte record and joins the records in list order.
 */
#include "examples/generator/file_area_file.h"

namespace qbbs::build {
Bytes FileAreaRecordBytes(const FileAreaFields& area) {
  RecordBuilder record(FileAreaBytes);
  // Each text takes a length byte plus 66 characters, 67 bytes in all, hence the offsets 0, 67 and
  // 134.
  record.Text(0, 66, area.areaName).Text(67, 66, area.filePath).Text(134, 66, area.listPath);
  record.U8(201, area.allowUploads).U8(202, area.ignoreKFileRatio).U8(203, area.ignoreRatios);
  record.Security(204, area.download);
  record.Security(210, area.search);
  record.Security(216, area.fileTemplate);
  for (std::size_t offset = 222; offset < FileAreaBytes; ++offset) record.U8(offset, area.filler);
  return record.Get();
}

Bytes FileAreaFileBytes(const std::vector<FileAreaFields>& areas) { return FileOf(areas, FileAreaRecordBytes); }

}  // namespace qbbs::build

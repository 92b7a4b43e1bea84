#include "file_area_file.h"

namespace qbbs::build {
namespace {

void PutSecurity(RecordBuilder& record, std::size_t offset, const FileAreaSecurity& security) {
  record.Security(offset, security.level, security.flagsA, security.flagsB, security.flagsC, security.flagsD);
}

}  // namespace

Bytes FileAreaRecordBytes(const FileAreaFields& area) {
  RecordBuilder record(FileAreaBytes);
  record.Text(0, 66, area.areaName).Text(67, 66, area.filePath).Text(134, 66, area.listPath);
  record.U8(201, area.allowUploads).U8(202, area.ignoreKFileRatio).U8(203, area.ignoreRatios);
  PutSecurity(record, 204, area.download);
  PutSecurity(record, 210, area.search);
  PutSecurity(record, 216, area.fileTemplate);
  for (std::size_t offset = 222; offset < FileAreaBytes; ++offset) record.U8(offset, area.filler);
  return record.Get();
}

Bytes FileAreaFileBytes(const std::vector<FileAreaFields>& areas) {
  return FileOf(areas, FileAreaRecordBytes);
}

}  // namespace qbbs::build

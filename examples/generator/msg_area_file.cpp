/*
 * Lays out each message area as a 148-byte record and joins the records in list order.
 */
#include "examples/generator/msg_area_file.h"

namespace qbbs::build {

Bytes MsgAreaRecordBytes(const MsgAreaFields& area) {
  RecordBuilder record(MsgAreaBytes);
  record.Text(0, 40, area.areaName);
  // Must come after Text, which writes the real length into the same byte. The characters stay as
  // they are.
  if (area.areaNameLength) record.U8(0, *area.areaNameLength);
  record.U8(41, area.mailType).U8(42, area.messageStatus).U8(43, area.combined).U8(44, area.aliases);
  record.U8(45, area.akaAddress);
  record.Text(46, 58, area.originLine);
  if (area.originLineLength) record.U8(46, *area.originLineLength);
  record.U8(105, area.allowDelete);
  record.U16(106, area.maxMessages).U16(108, area.daysKeepReceived).U16(110, area.daysKeepOld);
  // Each security block takes six bytes, so the fourth ends just before offset 136.
  const std::size_t securityOffsets[] = {112, 118, 124, 130};
  for (std::size_t i = 0; i < 4; ++i) {
    record.Security(securityOffsets[i], area.security[i]);
  }
  for (std::size_t offset = 136; offset < MsgAreaBytes; ++offset) record.U8(offset, area.balance);
  return record.Get();
}

Bytes MsgAreaFileBytes(const std::vector<MsgAreaFields>& areas) { return FileOf(areas, MsgAreaRecordBytes); }

}  // namespace qbbs::build

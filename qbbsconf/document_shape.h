// What the document shows of each file: the records that the report
// programs read, QUICKCFG.DAT only its first, as one object rather than a
// list; and the names of the members beside them.
#pragma once

#include <cstddef>
#include <string_view>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "qbbsconf/board_document.h"

namespace qbbs {

template <class Record>
struct FileShape {
  using RecordType = Record;
  std::size_t records;  // the list's room: records 1 to this
  bool single;
  std::size_t recordSize = LayoutSize<Record>();
};
inline constexpr FileShape<ConfigRecord> ConfigShape{1, true};
inline constexpr FileShape<MsgAreaRecord> MsgAreaShape{MaxMsgAreas, false};
inline constexpr FileShape<FileAreaRecord> FileAreaShape{MaxFileAreas, false};
inline constexpr FileShape<EventRecord> EventShape{MaxEvents, false};

// The member that holds, for each file, the bytes after the last record
// that the document shows.
inline constexpr std::string_view TailsMember = "bytesPastLastRecord";
// The member that holds how many records each list's file holds.
inline constexpr std::string_view RecordCountsMember = "recordCounts";
// The member of a listed record that holds its number.
inline constexpr std::string_view NumberMember = "number";

// Every file kind with its shape, in document order.
template <class Visit>
void ForEachFile(Visit&& visit) {
  visit(ConfigShape, BoardFileKinds[0], 0);
  visit(MsgAreaShape, BoardFileKinds[1], 1);
  visit(FileAreaShape, BoardFileKinds[2], 2);
  visit(EventShape, BoardFileKinds[3], 3);
}

}  // namespace qbbs

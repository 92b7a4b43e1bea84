// The board's four configuration files, listed once: each file's name, the
// layout of its records, how many records the reports read and whether it
// holds one record or a list of them. Whatever goes over the files (the
// report programs, the report guard, qbbsconf) takes them from here.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"
#include "board/record_layout.h"

namespace qbbs {

template <class Record>
struct BoardFile {
  using RecordType = Record;
  static constexpr std::size_t recordSize = LayoutSize<Record>();

  std::string_view name;  // as DOS names it, in capitals
  std::size_t records;    // the records that are read: records 1 to this
  bool single;            // one record (the first of the file) rather than a list
  std::size_t position;   // its place in the list of the board's files
};

inline constexpr BoardFile<ConfigRecord> SystemConfigFile{"QUICKCFG.DAT", 1, true, 0};
inline constexpr BoardFile<MsgAreaRecord> MsgAreaFile{"MSGCFG.DAT", MaxMsgAreas, false, 1};
inline constexpr BoardFile<FileAreaRecord> FileAreaFile{"FILECFG.DAT", MaxFileAreas, false, 2};
inline constexpr BoardFile<EventRecord> EventFile{"EVENTCFG.DAT", MaxEvents, false, 3};

inline constexpr std::size_t BoardFileCount = 4;

// Calls `visit` with each of the board's files in order, each typed by its
// record: visit(SystemConfigFile), visit(MsgAreaFile), ...
template <class Visitor>
constexpr void VisitBoardFiles(Visitor&& visit) {
  visit(SystemConfigFile);
  visit(MsgAreaFile);
  visit(FileAreaFile);
  visit(EventFile);
}

// The files' names in order: the files any report program may be pointed
// at, so that no report may be one of them.
inline constexpr std::array<std::string_view, BoardFileCount> BoardFileNames = [] {
  std::array<std::string_view, BoardFileCount> names{};
  std::size_t listed = 0;
  VisitBoardFiles([&](const auto& file) {
    if (file.position != listed++) throw "the board's files are listed in their order";
    names[file.position] = file.name;
  });
  return names;
}();

}  // namespace qbbs

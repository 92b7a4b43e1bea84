// The columns of the event table in 275VORAR.OUT after the event number:
// each column's heading, the field it shows and its width, the field's text
// right-justified in it. The table prints them (event_table.cpp); qbbsconf
// reads the headings as the fields' labels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "board/event_record.h"
#include "report/field_lines.h"

namespace qbbs {

struct EventColumn {
  std::string_view heading;
  ShownField<EventRecord> field;
  std::size_t width;
};

// The event number takes the first 6 columns.
inline constexpr std::size_t EventNumberWidth = 6;
inline constexpr EventColumn EventColumns[] = {
    {"Status", "status", 14},         {"Time", "time", 5},          {"Forced", "forced", 10},
    {"Errorlevel", "errorLevel", 11}, {"Days:SMTWTFS", "days", 19},
};

// The heading of each field's column, by its path.
inline std::vector<FieldLabel> EvntdumpLabels() {
  std::vector<FieldLabel> labels;
  for (const EventColumn& column : EventColumns) {
    labels.push_back({std::string(column.field.path), std::string(column.heading)});
  }
  return labels;
}

}  // namespace qbbs

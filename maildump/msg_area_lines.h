// The lines of a message area's block in 275ZOZ.OUT: each line's label,
// written as the report writes it, and the field it shows. The block
// prints them (msg_area_report.cpp); qbbsconf reads the labels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/msg_area_record.h"
#include "report/field_lines.h"

namespace qbbs {

inline constexpr FieldLine<MsgAreaRecord> AreaLines[] = {
    {"  Message area name              : ", "areaName"},
    {"  Type of mail                   : ", "mailType"},
    {"  Messages status                : ", "messageStatus"},
    {"  Combined                       : ", "combined"},
    {"  Aliases allowed                : ", "aliases"},
    {"  AKA address                    : ", "akaAddress"},
    {"  Origin line : ", "originLine"},
    {"  Allow user to delete messages  : ", "allowDelete"},
    {"  Maximum number of messages     : ", "maxMessages"},
    {"  Days to keep recieved messages : ", "daysKeepReceived"},
    {"  Days to keep old messages      : ", "daysKeepOld"},
};

// Every one of the four security sections is shown with the same labels.
inline constexpr SecurityLabels AreaSecurityLabels{
    "   Default New User Security     : ", "   Default flags  - A flag       : ", "                    B flag       : ",
    "                    C flag       : ", "                    D flag       : ",
};
inline constexpr SecurityLines<MsgAreaRecord> AreaSecurityLines[] = {
    {"security1", AreaSecurityLabels},
    {"security2", AreaSecurityLabels},
    {"security3", AreaSecurityLabels},
    {"security4", AreaSecurityLabels},
};
static_assert(std::size(AreaSecurityLines) == MsgAreaSecurityBlocks);

// The label of every field the block shows, by its path.
inline std::vector<FieldLabel> MaildumpLabels() {
  std::vector<FieldLabel> labels;
  AddLabels<MsgAreaRecord>(AreaLines, labels);
  for (const SecurityLines<MsgAreaRecord>& block : AreaSecurityLines) AddLabels(block, labels);
  return labels;
}

}  // namespace qbbs

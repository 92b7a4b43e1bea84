#include "msg_area_report.h"

#include <string_view>

#include "record_source.h"
#include "renderers.h"
#include "security_block.h"
#include "text_stream.h"

namespace qbbs {

std::string MailTypeText(std::uint8_t code) {
  return CodeText(MailTypeTexts, code, 8);
}

std::string MessageStatusText(std::uint8_t code) {
  return CodeText(MessageStatusTexts, code, 7);
}

std::string NoMaybeYesText(std::uint8_t code) {
  return CodeText(AliasPolicyTexts, code, 5);
}

namespace {

// Every one of the four security sections is shown with the same labels.
constexpr SecurityLabels AreaSecurityLabels{
    "   Default New User Security     : ",
    "   Default flags  - A flag       : ",
    "                    B flag       : ",
    "                    C flag       : ",
    "                    D flag       : ",
};

void LabelledLine(TextStream& report, std::string_view label, std::string_view value) {
  report.Write(label);
  report.Line(value);
}

}  // namespace

void WriteAreaBlock(int areaNumber, const MsgAreaRecord& area, TextStream& report) {
  report.EndLine();
  LabelledLine(report, "\x04 Message area ", RightJustified(areaNumber, 3));
  LabelledLine(report, "  Message area name              : ", area.areaName.Text());
  LabelledLine(report, "  Type of mail                   : ", MailTypeText(area.mailType));
  LabelledLine(report, "  Messages status                : ", MessageStatusText(area.messageStatus));
  LabelledLine(report, "  Combined                       : ", YesNoText(area.combined));
  LabelledLine(report, "  Aliases allowed                : ", NoMaybeYesText(area.aliases));
  LabelledLine(report, "  AKA address                    : ", std::to_string(area.akaAddress));
  LabelledLine(report, "  Origin line : ", area.originLine.Text());
  LabelledLine(report, "  Allow user to delete messages  : ", YesNoText(area.allowDelete));
  LabelledLine(report, "  Maximum number of messages     : ", std::to_string(area.maxMessages));
  LabelledLine(report, "  Days to keep recieved messages : ", std::to_string(area.daysKeepReceived));
  LabelledLine(report, "  Days to keep old messages      : ", std::to_string(area.daysKeepOld));
  for (const SecurityBlock* block : {&area.security1, &area.security2, &area.security3, &area.security4}) {
    report.EndLine();
    WriteSecurityBlock(report, AreaSecurityLabels, *block);
  }
  report.EndLine();
}

bool WriteAllAreas(TextStream& report, RecordSource& areas) {
  return ForEachRecord<MsgAreaRecord>(areas, MaxMsgAreas, [&](int areaNumber, const MsgAreaRecord& area) {
    if (!area.areaName.Empty()) WriteAreaBlock(areaNumber, area, report);
  });
}

}  // namespace qbbs

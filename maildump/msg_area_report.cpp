#include "maildump/msg_area_report.h"

#include <string_view>

#include "board/code_tables.h"
#include "board/record_reading.h"
#include "common/renderers.h"
#include "common/security_block.h"
#include "common/text_stream.h"

namespace qbbs {

ShortText MailTypeText(std::uint8_t code) { return CodeText(MailTypeTexts, code); }

ShortText MessageStatusText(std::uint8_t code) { return CodeText(MessageStatusTexts, code); }

ShortText NoMaybeYesText(std::uint8_t code) { return CodeText(AliasPolicyTexts, code); }

namespace {

// Every one of the four security sections is shown with the same labels.
constexpr SecurityLabels AreaSecurityLabels{
    "   Default New User Security     : ", "   Default flags  - A flag       : ", "                    B flag       : ",
    "                    C flag       : ", "                    D flag       : ",
};

}  // namespace

void WriteAreaBlock(TextStream& report, int areaNumber, const MsgAreaRecord& area) {
  report.EndLine();
  report.Line("\x04 Message area ", RightJustified(areaNumber, 3));
  report.Line("  Message area name              : ", area.areaName.Text());
  report.Line("  Type of mail                   : ", MailTypeText(area.mailType));
  report.Line("  Messages status                : ", MessageStatusText(area.messageStatus));
  report.Line("  Combined                       : ", YesNoText(area.combined));
  report.Line("  Aliases allowed                : ", NoMaybeYesText(area.aliases));
  report.Line("  AKA address                    : ", NumberText(area.akaAddress));
  report.Line("  Origin line : ", area.originLine.Text());
  report.Line("  Allow user to delete messages  : ", YesNoText(area.allowDelete));
  report.Line("  Maximum number of messages     : ", NumberText(area.maxMessages));
  report.Line("  Days to keep recieved messages : ", NumberText(area.daysKeepReceived));
  report.Line("  Days to keep old messages      : ", NumberText(area.daysKeepOld));
  for (const SecurityBlock& block : area.security) {
    report.EndLine();
    WriteSecurityBlock(report, AreaSecurityLabels, block);
  }
  report.EndLine();
}

bool WriteAllAreas(TextStream& report, RecordSource& areas) {
  return ForEachRecord<MsgAreaRecord>(areas, MaxMsgAreas, [&](int areaNumber, const MsgAreaRecord& area) {
    if (!area.areaName.Empty()) WriteAreaBlock(report, areaNumber, area);
  });
}

}  // namespace qbbs

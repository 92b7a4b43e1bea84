// MODEM PARAMETERS, SYSTEM PATHS, SYSTEM MISCELLANEOUS STRINGS,
// USER RESTRICTIONS and Address.
#include "common/text_stream.h"
#include "confdump/config_sections.h"
#include "confdump/section_lines.h"

namespace qbbs {
namespace {

using R = const ConfigRecord&;

constexpr ValueLine ModemLines[] = {
    {"   Com Port                     : ", [](R r) { return NumberText(r.comPort); }},
    {"   Initialisation Delay         : ", [](R r) { return NumberText(r.initDelay); }},
    {"   Modem Delay                  : ", [](R r) { return NumberText(r.modemDelay); }},
    {"   Initialisation Times         : ", [](R r) { return NumberText(r.initTimes); }},
    {"   Answer Wait                  : ", [](R r) { return NumberText(r.answerWait); }},
    {"   Modem Initialisation String  : ", [](R r) { return Text(r.modemInitString); }},
    {"   Modem Busy String            : ", [](R r) { return Text(r.modemBusyString); }},
    {"   Modem Initialisation Responce: ", [](R r) { return Text(r.modemInitResponse); }},
    {"   Modem Busy Responce          : ", [](R r) { return Text(r.modemBusyResponse); }},
    {"   Connect 300                  : ", [](R r) { return Text(r.connect300); }},
    {"   Connect 1200                 : ", [](R r) { return Text(r.connect1200); }},
    {"   Connect 2400                 : ", [](R r) { return Text(r.connect2400); }},
    {"   Connect 9600                 : ", [](R r) { return Text(r.connect9600); }},
    {"   Connect 19200                : ", [](R r) { return Text(r.connect19200); }},
    {"   Connect 38400                : ", [](R r) { return Text(r.connect38400); }},
};

// The netmail directory alone has four spaces before its colon.
constexpr TwoLineItem PathItems[] = {
    {"   Editor Command String    ", "   : ", [](R r) { return Text(r.editorCommand); }},
    {"   Menus directory   ", "   : ", [](R r) { return Text(r.menusPath); }},
    {"   Text files directory  ", "   : ", [](R r) { return Text(r.textFilesPath); }},
    {"   Netmail directory ", "    : ", [](R r) { return Text(r.netmailPath); }},
    {"   Nodelist directory  ", "   : ", [](R r) { return Text(r.nodelistPath); }},
    {"   Message base directory    ", "   : ", [](R r) { return Text(r.msgBasePath); }},
    {"   Swap Path  ", "   : ", [](R r) { return Text(r.swapPath); }},
    {"   OverLay Path   ", "   : ", [](R r) { return Text(r.overlayPath); }},
};

// The default origin line alone has four spaces before its colon.
constexpr TwoLineItem StringItems[] = {
    {"   Loading Message ", "   : ", [](R r) { return Text(r.loadingMessage); }},
    {"   Selection Message", "   : ", [](R r) { return Text(r.selectionMessage); }},
    {"   No Mail Received Message ", "   : ", [](R r) { return Text(r.noMailMessage); }},
    {"   Default Origin Line ", "    : ", [](R r) { return Text(r.defaultOrigin); }},
    {"   Quote String ", "   : ", [](R r) { return Text(r.quoteString); }},
};

// Times are the stored numbers; nothing converts them to hours.
constexpr ValueLine RestrictionLines[] = {
    {"   Low Buad Rate Start Time    : ", [](R r) { return NumberText(r.lowBaudStart); }},
    {"   Low Buad Rate End Time      : ", [](R r) { return NumberText(r.lowBaudEnd); }},
    {"   Down Load Hours Start Time  : ", [](R r) { return NumberText(r.downloadStart); }},
    {"   Down Load Hours End Time    : ", [](R r) { return NumberText(r.downloadEnd); }},
    {"   Maximum Number of Pages     : ", [](R r) { return NumberText(r.maxPages); }},
    {"   Page Bell Length            : ", [](R r) { return NumberText(r.pageBellLength); }},
    {"   Paging Hours Start Time     : ", [](R r) { return NumberText(r.pagingStart); }},
    {"   Paging Hours End Time       : ", [](R r) { return NumberText(r.pagingEnd); }},
    {"   Miminum Baud Rate           : ", [](R r) { return NumberText(r.minBaud); }},
    {"   Miminum Baud to use Graphic : ", [](R r) { return NumberText(r.minGraphicsBaud); }},
    {"   Miminum Baud for Transfers  : ", [](R r) { return NumberText(r.minTransferBaud); }},
};

constexpr std::string_view MatrixAddressLabel = "    Matrix Addresses             : ";
// Addresses 0 to 9; the stored address 10 is never shown.
constexpr std::size_t ShownMatrixAddresses = 10;

}  // namespace

void WriteModemSection(TextStream& report, const ConfigRecord& record) {
  WriteSectionHeader(report, "MODEM PARAMETERS -");
  WriteValueLines(report, ModemLines, record);
  EndSection(report);
}

void WritePathsSection(TextStream& report, const ConfigRecord& record) {
  WriteSectionHeader(report, "SYSTEM PATHS -");
  WriteTwoLineItems(report, PathItems, record);
  EndSection(report);
}

void WriteStringsSection(TextStream& report, const ConfigRecord& record) {
  WriteSectionHeader(report, "SYSTEM MISCELLANEOUS STRINGS -");
  WriteTwoLineItems(report, StringItems, record);
  EndSection(report);
}

void WriteRestrictionsSection(TextStream& report, const ConfigRecord& record) {
  WriteSectionHeader(report, "USER RESTRICTIONS -");
  WriteValueLines(report, RestrictionLines, record);
  EndSection(report);
}

void WriteAddressSection(TextStream& report, const ConfigRecord& record) {
  WriteSectionHeader(report, "Address -");
  for (std::size_t i = 0; i < ShownMatrixAddresses; ++i) {
    ShortText address;
    address.Append(record.matrixZone[i]).Append(":").Append(record.matrixNet[i]).Append("/");
    address.Append(record.matrixNode[i]).Append(".").Append(record.matrixPoint[i]);
    report.Line(MatrixAddressLabel, address);
  }
  EndSection(report);
}

}  // namespace qbbs

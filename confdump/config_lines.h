// The lines of the configuration report 275ZIV.OUT, section by section:
// each line's label, written as the report writes it, and the field of the
// system configuration it shows. The sections print them
// (system_sections.cpp, user_sections.cpp); qbbsconf reads the labels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/config_record.h"
#include "report/field_lines.h"

namespace qbbs {

using ConfigLine = FieldLine<ConfigRecord>;
using ConfigField = ShownField<ConfigRecord>;

// A name line, then the value after a short prefix on the next line.
struct TwoLineItem {
  // The only source of the item's label: ConfdumpLabels passes it to LabelWords and leaves the
  // prefix out.
  std::string_view name;
  // Holds just spaces and a colon. It is kept per item because the lists are not uniform: most
  // entries have three spaces before the colon, but one in each list has four.
  std::string_view prefix;
  // Names the field by its path as text, such as "swapPath". ConfdumpLabels copies the same path
  // into the label list, so the two uses cannot drift apart.
  ConfigField field;
};

// Each entry pairs a label with the path of the field shown after it. The padding is part of the
// output: every label here is 34 characters long, so the values start in one column. The longest,
// "Modem Initialisation Responce", leaves no space before its colon, so a longer one would push
// its value out of line.
inline constexpr ConfigLine ModemLines[] = {
    {"   Com Port                     : ", "comPort"},
    {"   Initialisation Delay         : ", "initDelay"},
    {"   Modem Delay                  : ", "modemDelay"},
    {"   Initialisation Times         : ", "initTimes"},
    {"   Answer Wait                  : ", "answerWait"},
    {"   Modem Initialisation String  : ", "modemInitString"},
    {"   Modem Busy String            : ", "modemBusyString"},
    {"   Modem Initialisation Responce: ", "modemInitResponse"},
    {"   Modem Busy Responce          : ", "modemBusyResponse"},
    {"   Connect 300                  : ", "connect300"},
    {"   Connect 1200                 : ", "connect1200"},
    {"   Connect 2400                 : ", "connect2400"},
    {"   Connect 9600                 : ", "connect9600"},
    {"   Connect 19200                : ", "connect19200"},
    {"   Connect 38400                : ", "connect38400"},
};

// The netmail directory alone has four spaces before its colon.
inline constexpr TwoLineItem PathItems[] = {
    {"   Editor Command String    ", "   : ", "editorCommand"},
    {"   Menus directory   ", "   : ", "menusPath"},
    {"   Text files directory  ", "   : ", "textFilesPath"},
    {"   Netmail directory ", "    : ", "netmailPath"},
    {"   Nodelist directory  ", "   : ", "nodelistPath"},
    {"   Message base directory    ", "   : ", "msgBasePath"},
    {"   Swap Path  ", "   : ", "swapPath"},
    {"   OverLay Path   ", "   : ", "overlayPath"},
};

// The default origin line alone has four spaces before its colon.
inline constexpr TwoLineItem StringItems[] = {
    {"   Loading Message ", "   : ", "loadingMessage"},
    {"   Selection Message", "   : ", "selectionMessage"},
    {"   No Mail Received Message ", "   : ", "noMailMessage"},
    {"   Default Origin Line ", "    : ", "defaultOrigin"},
    {"   Quote String ", "   : ", "quoteString"},
};

// Times are the stored numbers; nothing converts them to hours.
inline constexpr ConfigLine RestrictionLines[] = {
    {"   Low Buad Rate Start Time    : ", "lowBaudStart"},    {"   Low Buad Rate End Time      : ", "lowBaudEnd"},
    {"   Down Load Hours Start Time  : ", "downloadStart"},   {"   Down Load Hours End Time    : ", "downloadEnd"},
    {"   Maximum Number of Pages     : ", "maxPages"},        {"   Page Bell Length            : ", "pageBellLength"},
    {"   Paging Hours Start Time     : ", "pagingStart"},     {"   Paging Hours End Time       : ", "pagingEnd"},
    {"   Miminum Baud Rate           : ", "minBaud"},         {"   Miminum Baud to use Graphic : ", "minGraphicsBaud"},
    {"   Miminum Baud for Transfers  : ", "minTransferBaud"},
};

// One line for each matrix address 0 to 9 (the stored address 10 is never
// shown), "zone:net/node.point" from the four lists.
inline constexpr std::string_view MatrixAddressLabel = "    Matrix Addresses             : ";
// A count, not a last index: a loop over the addresses runs while its index is below 10 and ends
// with address 9.
inline constexpr std::size_t ShownMatrixAddresses = 10;
// The paths stand in the order in which an address is written. Zone 1, net 2, node 3 and point 4
// read 1:2/3.4, so a changed order here would no longer match the separators.
inline constexpr ConfigField MatrixFields[] = {"matrixZone", "matrixNet", "matrixNode", "matrixPoint"};

// Shared by the three security blocks and VerifierLines. The 20 leading spaces put the B under the
// A of the line above: in "   Default flags  - A flag", 3 + 13 + 2 + 2 characters also come before
// the A.
inline constexpr std::string_view FlagB = "                    B flag       : ";
inline constexpr std::string_view FlagC = "                    C flag       : ";
inline constexpr std::string_view FlagD = "                    D flag       : ";

// One path names the whole block, and its five labels stand in the order level, A, B, C, D. They
// are all plain text, so two labels exchanged by mistake would still compile and mislabel the
// flags.
inline constexpr SecurityLines<ConfigRecord> NewUserSecurityLines{
    "newUserSecurity",
    {"   Default New User Security     : ", "   Default flags  - A flag       : ", FlagB, FlagC, FlagD}};
// The shorter wording before the dash is padded with four spaces instead of two, which keeps the A
// in the same column as in the block above.
inline constexpr SecurityLines<ConfigRecord> MinNewUserSecurityLines{
    "minNewUserSecurity",
    {"   Miminum New User Security     : ", "   Miminum N/U    - A flag       : ", FlagB, FlagC, FlagD}};
// A list of one, so that it goes through the same AddLabels call as the longer lists. It stands
// apart because its place is between two security blocks, which have another type.
inline constexpr ConfigLine NewUserCreditLines[] = {{"   Default New User Credit       : ", "newUserCredit"}};

inline constexpr SecurityLines<ConfigRecord> SysopSecurityLines{
    "sysopSecurity",
    {"   Sysop Security Level          : ", "   Sysop flags    - A flag       : ", FlagB, FlagC, FlagD}};
// Single fields with a path each, so they cannot be part of the security block before them.
inline constexpr ConfigLine SysopLines[] = {
    {"   Sysop Name                    : ", "sysopName"},
    {"   System Name                   : ", "systemName"},
};

// An entry gives only a label and a path, nothing about how the value is formatted. Labels here
// are 35 characters long, one more than in ModemLines; pad a new one to that length to keep the
// values in one column.
inline constexpr ConfigLine MiscLines[] = {
    {"   Shell from Textfile           : ", "shellFromTextfile"},
    {"   Swap to Disk on Alt J         : ", "swapOnAltJ"},
    {"   Swap to Disk for Editor(Ext)  : ", "swapForEditor"},
    {"   Ouptut Auto Logon Character   : ", "autoLogonChar"},
    {"   Allow fast logons             : ", "fastLogons"},
    {"   Use Last Read Pointers        : ", "useLastRead"},
    {"   Monochrome mode               : ", "monochromeMode"},
    {"   Direct write mode             : ", "directWrite"},
    {"   Snow check                    : ", "snowCheck"},
    {"   Exit error levels Net/Echo    : ", "netEchoExit"},
    {"   Use One word Names            : ", "oneWordNames"},
    {"   Check mail at logon           : ", "checkMailAtLogon"},
    {"   Ask for Home Phone            : ", "askHomePhone"},
    {"   Ask for Data Phone            : ", "askDataPhone"},
    {"   Ask for Birth Day             : ", "askBirthDay"},
    {"   Ask for Sex                   : ", "askSex"},
    {"   Use X Modem Protocol          : ", "xModem"},
    {"   Use X Modem 1 K Protocol      : ", "xModem1K"},
    {"   Use Y Modem Protocol          : ", "yModem"},
    {"   Use Y Modem G Protocol        : ", "yModemG"},
    {"   Use SeaLink Protocol          : ", "seaLink"},
    {"   Use Z Modem Protocol          : ", "zModem"},
    {"   Inp Fields                    : ", "inputFields"},
    {"   Are Graphics available        : ", "graphicsAvailable"},
    {"   Force US Style Phone Number   : ", "forceUSPhone"},
    {"   Inactive Time out             : ", "inactiveTimeout"},
    {"   Logon on Time                 : ", "logonTime"},
    {"   Foreground                    : ", "foreground"},
    {"   Background                    : ", "background"},
    {"   Maximum Number of Logon Tries : ", "maxLogonTries"},
    {"   Entry Field Color             : ", "entryFieldColour"},
    {"   Border Color                  : ", "borderColour"},
    {"   Window Color                  : ", "windowColour"},
    {"   Status Bar Color              : ", "statusBarColour"},
    {"   Upload credit factor          : ", "uploadCreditFactor"},
    {"   Screen Blank Time             : ", "screenBlankTime"},
};

// The members' level and flags are listed as single lines because each has a path of its own,
// memberLevel and memberFlagsA to memberFlagsD, where a SecurityLines entry names one path for a
// whole block.
inline constexpr ConfigLine VerifierLines[] = {
    {"   Verifier Initialisation string: ", "verifierInitString"},
    {"   Dial String                   : ", "dialString"},
    {"   Dial Suffix                   : ", "dialSuffix"},
    {"   Dupe Checking On              : ", "dupeChecking"},
    {"   New-user security             : ", "verifierNewUserLevel"},
    {"   Members Security              : ", "memberLevel"},
    {"   Members flags  - A flag       : ", "memberFlagsA"},
    {FlagB, "memberFlagsB"},
    {FlagC, "memberFlagsC"},
    {FlagD, "memberFlagsD"},
    {"   Long Distance                 : ", "longDistance"},
    {"   Long Distance Allowed         : ", "longDistanceAllowed"},
    {"   Resume bbs after Local call   : ", "resumeAfterLocal"},
    {"   Resume BBS after L / D call   : ", "resumeAfterLongDistance"},
    {"   Long Distance Start Time      : ", "longDistanceStart"},
    {"   Long Distance End Time        : ", "longDistanceEnd"},
};

// Stands for the 400 bytes of ExtraSpace, which are not shown.
inline constexpr std::string_view ExtraSpaceLine = "   Extra Space of an Array of 1 to 400 or Bytes not used. ";

// The label of every field the report shows, by its path.
inline std::vector<FieldLabel> ConfdumpLabels() {
  // Built anew on each call and returned by value. Look a field up by its path, not by its label:
  // the B, C and D flag labels each serve four groups of fields. A list added above must also be
  // added here by hand, or its fields get no label.
  std::vector<FieldLabel> labels;
  AddLabels<ConfigRecord>(ModemLines, labels);
  // These items have a type of their own, so their entries are made here rather than by AddLabels;
  // "swapPath", for example, takes its label from "   Swap Path  ".
  for (const TwoLineItem& item : PathItems)
    labels.push_back({std::string(item.field.path), std::string(LabelWords(item.name))});
  for (const TwoLineItem& item : StringItems)
    labels.push_back({std::string(item.field.path), std::string(LabelWords(item.name))});
  AddLabels<ConfigRecord>(RestrictionLines, labels);
  // One printed line shows four fields, so the four paths all get the same label. There is one
  // entry for each part of an address, not one for each of the ten addresses.
  for (const ConfigField& field : MatrixFields)
    labels.push_back({std::string(field.path), std::string(LabelWords(MatrixAddressLabel))});
  AddLabels(NewUserSecurityLines, labels);
  AddLabels(MinNewUserSecurityLines, labels);
  AddLabels<ConfigRecord>(NewUserCreditLines, labels);
  AddLabels(SysopSecurityLines, labels);
  AddLabels<ConfigRecord>(SysopLines, labels);
  AddLabels<ConfigRecord>(MiscLines, labels);
  AddLabels<ConfigRecord>(VerifierLines, labels);
  // ExtraSpaceLine has no entry, since it is a fixed text without a field path.
  return labels;
}

}  // namespace qbbs

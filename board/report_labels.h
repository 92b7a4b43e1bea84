// The label under which a report shows each field of a record, as the
// reports write it (their own spelling kept), without the padding and the
// colon; a field the reports do not show has none. A block of fields (a
// security block) is named by the label of its first line; in an event
// the label is the column's heading.
#pragma once

#include <span>
#include <string_view>

#include "board/config_record.h"
#include "board/event_record.h"
#include "board/file_area_record.h"
#include "board/msg_area_record.h"

namespace qbbs {

// An entry is tied to its field only by spelling: `field` has to equal the name the record's
// Layout passes to Field. Nothing here checks this at compile time, and a misspelt or renamed
// field simply looks like one the reports do not show. Both views point at string literals, so
// entries own nothing and can be copied freely.
struct ReportLabel {
  std::string_view field;  // the field's name in its layout
  std::string_view label;
};

// Entries are found by name, so their order is free and differs from the layout: the matrix and
// security entries follow the verifier's, though their bytes come earlier in the record. The four
// matrix columns share one label, so a label cannot be turned back into a single field. Of the
// fields in the layout only extraSpace has no entry.
inline constexpr ReportLabel ConfigReportLabels[] = {
    {"comPort", "Com Port"},
    {"initDelay", "Initialisation Delay"},
    {"modemDelay", "Modem Delay"},
    {"initTimes", "Initialisation Times"},
    {"answerWait", "Answer Wait"},
    {"modemInitString", "Modem Initialisation String"},
    {"modemBusyString", "Modem Busy String"},
    {"modemInitResponse", "Modem Initialisation Responce"},
    {"modemBusyResponse", "Modem Busy Responce"},
    {"connect300", "Connect 300"},
    {"connect1200", "Connect 1200"},
    {"connect2400", "Connect 2400"},
    {"connect9600", "Connect 9600"},
    {"connect19200", "Connect 19200"},
    {"connect38400", "Connect 38400"},
    {"editorCommand", "Editor Command String"},
    {"menusPath", "Menus directory"},
    {"textFilesPath", "Text files directory"},
    {"netmailPath", "Netmail directory"},
    {"nodelistPath", "Nodelist directory"},
    {"msgBasePath", "Message base directory"},
    {"swapPath", "Swap Path"},
    {"overlayPath", "OverLay Path"},
    {"loadingMessage", "Loading Message"},
    {"selectionMessage", "Selection Message"},
    {"noMailMessage", "No Mail Received Message"},
    {"defaultOrigin", "Default Origin Line"},
    {"quoteString", "Quote String"},
    {"lowBaudStart", "Low Buad Rate Start Time"},
    {"lowBaudEnd", "Low Buad Rate End Time"},
    {"downloadStart", "Down Load Hours Start Time"},
    {"downloadEnd", "Down Load Hours End Time"},
    {"maxPages", "Maximum Number of Pages"},
    {"pageBellLength", "Page Bell Length"},
    {"pagingStart", "Paging Hours Start Time"},
    {"pagingEnd", "Paging Hours End Time"},
    {"minBaud", "Miminum Baud Rate"},
    {"minGraphicsBaud", "Miminum Baud to use Graphic"},
    {"minTransferBaud", "Miminum Baud for Transfers"},
    {"shellFromTextfile", "Shell from Textfile"},
    {"swapOnAltJ", "Swap to Disk on Alt J"},
    {"swapForEditor", "Swap to Disk for Editor(Ext)"},
    {"autoLogonChar", "Ouptut Auto Logon Character"},
    {"fastLogons", "Allow fast logons"},
    {"useLastRead", "Use Last Read Pointers"},
    {"monochromeMode", "Monochrome mode"},
    {"directWrite", "Direct write mode"},
    {"snowCheck", "Snow check"},
    {"netEchoExit", "Exit error levels Net/Echo"},
    {"oneWordNames", "Use One word Names"},
    {"checkMailAtLogon", "Check mail at logon"},
    {"askHomePhone", "Ask for Home Phone"},
    {"askDataPhone", "Ask for Data Phone"},
    {"askBirthDay", "Ask for Birth Day"},
    {"askSex", "Ask for Sex"},
    {"xModem", "Use X Modem Protocol"},
    {"xModem1K", "Use X Modem 1 K Protocol"},
    {"yModem", "Use Y Modem Protocol"},
    {"yModemG", "Use Y Modem G Protocol"},
    {"seaLink", "Use SeaLink Protocol"},
    {"zModem", "Use Z Modem Protocol"},
    {"inputFields", "Inp Fields"},
    {"graphicsAvailable", "Are Graphics available"},
    {"forceUSPhone", "Force US Style Phone Number"},
    {"inactiveTimeout", "Inactive Time out"},
    {"logonTime", "Logon on Time"},
    {"foreground", "Foreground"},
    {"background", "Background"},
    {"maxLogonTries", "Maximum Number of Logon Tries"},
    {"entryFieldColour", "Entry Field Color"},
    {"borderColour", "Border Color"},
    {"windowColour", "Window Color"},
    {"statusBarColour", "Status Bar Color"},
    {"uploadCreditFactor", "Upload credit factor"},
    {"screenBlankTime", "Screen Blank Time"},
    {"verifierInitString", "Verifier Initialisation string"},
    {"dialString", "Dial String"},
    {"dialSuffix", "Dial Suffix"},
    {"dupeChecking", "Dupe Checking On"},
    {"verifierNewUserLevel", "New-user security"},
    {"memberLevel", "Members Security"},
    {"memberFlagsA", "Members flags  - A flag"},
    {"longDistance", "Long Distance"},
    {"longDistanceAllowed", "Long Distance Allowed"},
    {"resumeAfterLocal", "Resume bbs after Local call"},
    {"resumeAfterLongDistance", "Resume BBS after L / D call"},
    {"longDistanceStart", "Long Distance Start Time"},
    {"longDistanceEnd", "Long Distance End Time"},
    {"matrixZone", "Matrix Addresses"},
    {"matrixNet", "Matrix Addresses"},
    {"matrixNode", "Matrix Addresses"},
    {"matrixPoint", "Matrix Addresses"},
    {"newUserSecurity", "Default New User Security"},
    {"minNewUserSecurity", "Miminum New User Security"},
    {"newUserCredit", "Default New User Credit"},
    {"sysopSecurity", "Sysop Security Level"},
    {"sysopName", "Sysop Name"},
    {"systemName", "System Name"},
    {"memberFlagsB", "B flag"},
    {"memberFlagsC", "C flag"},
    {"memberFlagsD", "D flag"},
};

// Each record type has a table of its own because field names repeat between them: areaName is
// "Message area name" here and "File area name" for a file area. The one entry for `security`
// stands for the whole array of four blocks.
inline constexpr ReportLabel MsgAreaReportLabels[] = {
    {"areaName", "Message area name"},
    {"mailType", "Type of mail"},
    {"messageStatus", "Messages status"},
    {"combined", "Combined"},
    {"aliases", "Aliases allowed"},
    {"akaAddress", "AKA address"},
    {"originLine", "Origin line"},
    {"allowDelete", "Allow user to delete messages"},
    {"maxMessages", "Maximum number of messages"},
    {"daysKeepReceived", "Days to keep recieved messages"},
    {"daysKeepOld", "Days to keep old messages"},
    {"security", "Default New User Security"},
};

// A security block is entered under its outer name only. A path such as "downloadSecurity.level",
// which LayoutOffset accepts, finds no label, since names are compared whole.
inline constexpr ReportLabel FileAreaReportLabels[] = {
    {"areaName", "File area name"},
    {"filePath", "File path"},
    {"listPath", "List path"},
    {"allowUploads", "Allow uploads"},
    {"ignoreKFileRatio", "Ignore K file ratio"},
    {"ignoreRatios", "Ignore Ratios in this area"},
    {"downloadSecurity", "File Down Load Security"},
    {"searchSecurity", "File Search Security"},
    {"templateSecurity", "File Templete Security"},
};

// The letters after the colon in the heading of `days` stand for Sunday to Saturday, in the order
// of bits 0 to 6 of the stored byte. A value of 65, bits 0 and 6, thus belongs under the first and
// the last S. Bit 7 has no letter.
inline constexpr ReportLabel EventReportLabels[] = {
    {"status", "Status"},
    {"time", "Time"},
    {"errorLevel", "Errorlevel"},
    {"days", "Days:SMTWTFS"},
    {"forced", "Forced"},
};

// The labels of a record's fields.
constexpr std::span<const ReportLabel> ReportLabels(const ConfigRecord*) { return ConfigReportLabels; }
// The pointer only selects the overload by its type and is never read, so generic code can pass
// static_cast<const Record*>(nullptr) without having a record. A bare nullptr would be ambiguous
// between the overloads.
constexpr std::span<const ReportLabel> ReportLabels(const MsgAreaRecord*) { return MsgAreaReportLabels; }
// The span refers to a table with static storage, so it stays valid for the whole run of the
// program.
constexpr std::span<const ReportLabel> ReportLabels(const FileAreaRecord*) { return FileAreaReportLabels; }
// A further record type needs its own table and overload here; without one, a call with its
// pointer does not compile.
constexpr std::span<const ReportLabel> ReportLabels(const EventRecord*) { return EventReportLabels; }

// The label of field `field`, empty when the reports do not show it.
constexpr std::string_view ReportLabelOf(std::span<const ReportLabel> labels, std::string_view field) {
  // A plain scan in table order that stops at the first match, so if a field were entered twice
  // the earlier label would win. Looking up "filePath" among the file area labels ends at the
  // second entry; "extraSpace" among the configuration labels runs through the whole table.
  for (const ReportLabel& entry : labels) {
    if (entry.field == field) return entry.label;
  }
  // An empty view can serve as the sign for no label because no table holds an empty one; callers
  // test it with empty().
  return {};
}

}  // namespace qbbs

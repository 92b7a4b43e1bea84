/*
 * Fills one ConfigFields value with the settings of the demo board and hands it to
 * ConfigRecordBytes, which turns it into the bytes of the file. Unlike the event and area files,
 * this one is a single record rather than a list, so nothing is indexed or padded here. The
 * assignments are grouped by subject and do not depend on one another.
 */
#include "examples/generator/config_file.h"
#include "examples/generator/demo_board.h"

namespace qbbs::build {
namespace {

// Flag sets hold flag 1 in bit 0 up to flag 8 in bit 7.
constexpr std::uint8_t Flag1 = 1, Flag2 = 2, Flag3 = 4, Flag5 = 16, Flag8 = 128;

}  // namespace

// A small two-line board in zone 2. Times are minutes after midnight.
Bytes DemoConfigFile() {
  // A field that is not assigned below keeps the value ConfigFields starts with.
  ConfigFields c;
  c.comPort = 1;
  c.initDelay = 10;
  c.modemDelay = 5;
  c.initTimes = 3;
  c.answerWait = 30;
  c.modemInitString = "ATZ|~~AT&C1&D2S0=0M0V1X4|";
  c.modemBusyString = "ATH1M0|";
  c.modemInitResponse = "OK";
  c.modemBusyResponse = "OK";
  c.connect300 = "CONNECT";
  c.connect1200 = "CONNECT 1200";
  c.connect2400 = "CONNECT 2400";
  c.connect9600 = "CONNECT 9600";
  c.connect19200 = "CONNECT 19200";
  c.connect38400 = "CONNECT 38400";

  c.editorCommand = "C:\\QEDIT\\Q.EXE *F";
  // A backslash is doubled because C++ treats a single one as an escape. The stored path has
  // single ones and ends in one.
  c.menusPath = "C:\\QBBS\\MENUS\\";
  c.textFilesPath = "C:\\QBBS\\TEXT\\";
  c.netmailPath = "C:\\QBBS\\NETMAIL\\";
  c.nodelistPath = "C:\\NODELIST\\";
  c.msgBasePath = "C:\\QBBS\\MSGBASE\\";
  c.swapPath = "D:\\SWAP\\";
  c.overlayPath = "C:\\QBBS\\";

  c.loadingMessage = "Loading the demo board, one moment please...";
  c.selectionMessage = "Make your selection: ";
  c.noMailMessage = "Sorry, no mail has arrived for you today.";
  c.defaultOrigin = "The Demo Board - Home of the Config Dump Tools";
  c.quoteString = " > ";

  // 60 to 360 is 01:00 to 06:00, and 0 to 1439 is the whole day, 00:00 to 23:59.
  c.lowBaudStart = 60;
  c.lowBaudEnd = 360;
  c.downloadStart = 0;
  c.downloadEnd = 1439;
  c.maxPages = 3;
  c.pageBellLength = 15;
  // 08:00 to 22:00.
  c.pagingStart = 480;
  c.pagingEnd = 1320;
  c.minBaud = 1200;
  c.minGraphicsBaud = 2400;
  c.minTransferBaud = 2400;

  // The first two addresses differ only in the point number.
  c.matrix[0] = {.zone = 2, .net = 250, .node = 10, .point = 0};
  c.matrix[1] = {.zone = 2, .net = 250, .node = 10, .point = 1};
  c.matrix[2] = {.zone = 2, .net = 255, .node = 401, .point = 0};
  c.matrix[3] = {.zone = 90, .net = 90, .node = 17, .point = 0};

  c.newUserSecurity = {.level = 10, .flagsA = Flag1, .flagsB = 0, .flagsC = 0, .flagsD = 0};
  c.minNewUserSecurity = {.level = 5, .flagsA = Flag1, .flagsB = 0, .flagsC = 0, .flagsD = 0};
  c.newUserCredit = 50;
  // 65535 is the highest level a 16-bit field can hold. Set C becomes 1 + 2 + 4 = 7, and set D
  // becomes 16 + 128 = 144.
  c.sysopSecurity = {
      .level = 65535, .flagsA = 0xFF, .flagsB = 0xFF, .flagsC = Flag1 | Flag2 | Flag3, .flagsD = Flag5 | Flag8};
  c.sysopName = "Ada Sysop";
  c.systemName = "The Demo Board";

  c.swapOnAltJ = 1;
  c.swapForEditor = 1;
  c.fastLogons = 1;
  c.useLastRead = 1;
  c.directWrite = 1;
  c.netEchoExit = 1;
  c.checkMailAtLogon = 1;
  c.askHomePhone = 1;
  c.askDataPhone = 1;
  c.askBirthDay = 1;
  c.xModem = 1;
  c.xModem1K = 1;
  c.yModem = 1;
  c.zModem = 1;
  c.inputFields = 1;
  c.graphicsAvailable = 1;
  c.inactiveTimeout = 3;
  c.logonTime = 10;
  c.foreground = 7;
  c.background = 1;
  c.maxLogonTries = 3;
  c.entryFieldColour = 14;
  c.borderColour = 11;
  c.windowColour = 3;
  c.statusBarColour = 9;
  c.uploadCreditFactor = 2;
  c.screenBlankTime = 5;

  c.verifierInitString = "ATZ|~~ATM0|";
  c.dialString = "ATDT";
  c.dialSuffix = "|";
  c.dupeChecking = 1;
  c.verifierNewUserLevel = 20;
  c.memberLevel = 30;
  // These flag sets are texts of eight characters, not bit masks like those in the security blocks
  // above.
  c.memberFlagsA = "XX------";
  c.memberFlagsB = "--------";
  c.memberFlagsC = "X-------";
  c.memberFlagsD = "--------";
  c.longDistance = 1;
  c.longDistanceAllowed = 0;
  c.resumeAfterLocal = 1;
  c.resumeAfterLongDistance = 0;
  // 21:00 to 07:00. The start is greater than the end, so this period runs across midnight, unlike
  // the ones above.
  c.longDistanceStart = 1260;
  c.longDistanceEnd = 420;
  return ConfigRecordBytes(c);
}

}  // namespace qbbs::build

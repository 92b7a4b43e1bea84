// The one record of QUICKCFG.DAT, the system configuration.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "config_record_size.h"
#include "record_layout.h"

namespace qbbs {

// A forward declaration is enough here, as ReadConfigRecord only takes a reference to it.
class RecordSource;

// Matrix addresses 0 to 10 are stored as four parallel arrays.
inline constexpr std::size_t MatrixAddressCount = 11;
using MatrixColumn = std::array<std::int16_t, MatrixAddressCount>;
// Eight characters, one per flag 1 to 8, shown as stored.
using StoredFlags = std::array<char, 8>;

// Holds decoded values and is not an image of the file. The file packs its fields without gaps, so
// lowBaudStart sits at odd offset 1299, while a compiler may pad this struct; copying file bytes
// straight over it would misplace fields. Layout below is the map between the two, and a field
// added here stays at its default until Layout visits it.
struct ConfigRecord {
  std::int16_t comPort = 0;
  std::uint16_t initDelay = 0;
  std::uint16_t modemDelay = 0;
  std::int16_t initTimes = 0;
  std::int16_t answerWait = 0;
  // A CountedString takes one byte more in the file than its capacity: this one covers offsets 13
  // to 83, 71 bytes, and modemBusyString starts at 84.
  CountedString<70> modemInitString;
  CountedString<70> modemBusyString;
  CountedString<40> modemInitResponse;
  CountedString<40> modemBusyResponse;
  CountedString<40> connect300;
  CountedString<40> connect1200;
  CountedString<40> connect2400;
  CountedString<40> connect9600;
  CountedString<40> connect19200;
  CountedString<40> connect38400;
  CountedString<70> editorCommand;
  CountedString<66> menusPath;
  CountedString<66> textFilesPath;
  CountedString<66> netmailPath;
  CountedString<66> nodelistPath;
  CountedString<66> msgBasePath;
  CountedString<66> swapPath;
  CountedString<66> overlayPath;
  CountedString<70> loadingMessage;
  CountedString<70> selectionMessage;
  CountedString<70> noMailMessage;
  CountedString<58> defaultOrigin;
  CountedString<3> quoteString;
  std::int32_t lowBaudStart = 0;
  std::int32_t lowBaudEnd = 0;
  std::int32_t downloadStart = 0;
  std::int32_t downloadEnd = 0;
  std::int16_t maxPages = 0;
  std::int16_t pageBellLength = 0;
  std::int32_t pagingStart = 0;
  std::int32_t pagingEnd = 0;
  std::int16_t minBaud = 0;
  std::int16_t minGraphicsBaud = 0;
  std::int16_t minTransferBaud = 0;
  // Index i in all four columns makes up one address, so they must be read with the same i:
  // address 2 is matrixZone[2], matrixNet[2], matrixNode[2] and matrixPoint[2].
  MatrixColumn matrixZone{};
  MatrixColumn matrixNet{};
  MatrixColumn matrixNode{};
  MatrixColumn matrixPoint{};
  // A SecurityBlock takes 6 bytes in the file; this one starts at offset 1423 and the next at
  // 1429.
  SecurityBlock newUserSecurity;
  SecurityBlock minNewUserSecurity;
  std::int16_t newUserCredit = 0;
  SecurityBlock sysopSecurity;
  CountedString<35> sysopName;
  CountedString<40> systemName;
  // The system switches, Boolean bytes.
  std::uint8_t shellFromTextfile = 0;
  // Like the other switches down to forceUSPhone, this is kept as a byte and not a bool, so a
  // stored value other than 0 or 1 is still there after decoding.
  std::uint8_t swapOnAltJ = 0;
  std::uint8_t swapForEditor = 0;
  std::uint8_t autoLogonChar = 0;
  std::uint8_t fastLogons = 0;
  std::uint8_t useLastRead = 0;
  std::uint8_t monochromeMode = 0;
  std::uint8_t directWrite = 0;
  std::uint8_t snowCheck = 0;
  std::uint8_t netEchoExit = 0;
  std::uint8_t oneWordNames = 0;
  std::uint8_t checkMailAtLogon = 0;
  std::uint8_t askHomePhone = 0;
  std::uint8_t askDataPhone = 0;
  std::uint8_t askBirthDay = 0;
  std::uint8_t askSex = 0;
  std::uint8_t xModem = 0;
  std::uint8_t xModem1K = 0;
  std::uint8_t yModem = 0;
  std::uint8_t yModemG = 0;
  std::uint8_t seaLink = 0;
  std::uint8_t zModem = 0;
  std::uint8_t inputFields = 0;
  std::uint8_t graphicsAvailable = 0;
  std::uint8_t forceUSPhone = 0;
  std::int16_t inactiveTimeout = 0;
  std::int16_t logonTime = 0;
  std::int16_t foreground = 0;
  std::int16_t background = 0;
  std::int16_t maxLogonTries = 0;
  std::uint8_t entryFieldColour = 0;
  std::uint8_t borderColour = 0;
  std::uint8_t windowColour = 0;
  std::uint8_t statusBarColour = 0;
  std::int16_t uploadCreditFactor = 0;
  std::uint8_t screenBlankTime = 0;
  // The call-back verifier.
  CountedString<35> verifierInitString;
  CountedString<15> dialString;
  CountedString<15> dialSuffix;
  std::uint8_t dupeChecking = 0;
  std::uint16_t verifierNewUserLevel = 0;
  std::uint16_t memberLevel = 0;
  // Unlike the texts, the flags have no extra byte: each set takes exactly 8 bytes, and the four
  // sets fill offsets 1639 to 1670.
  StoredFlags memberFlagsA{};
  StoredFlags memberFlagsB{};
  StoredFlags memberFlagsC{};
  StoredFlags memberFlagsD{};
  std::uint16_t longDistance = 0;
  std::uint8_t longDistanceAllowed = 0;
  std::uint8_t resumeAfterLocal = 0;
  std::uint8_t resumeAfterLongDistance = 0;
  std::int32_t longDistanceStart = 0;
  std::int32_t longDistanceEnd = 0;
  // Fills the record to its end: it starts at offset 1684, and 1684 + 400 = 2084.
  std::array<std::uint8_t, 400> extraSpace{};
};

// The order of these calls is the file format: a field's offset is the sum of the sizes visited or
// skipped before it. One walk serves every visitor, and it is constexpr so that LayoutSize can run
// it at compile time. The record is taken by non-const reference, which lets a visitor fill the
// fields in.
template <class Visitor>
constexpr void Layout(Visitor& v, ConfigRecord& r) {
  v.Skip(3);  // bytes 0 to 2 are not shown
  // The three skipped bytes put this field at offset 3; the example generator writes the same
  // offsets as literal numbers, so a change of layout has to be made there too.
  v.Field(r.comPort);
  v.Field(r.initDelay);
  v.Field(r.modemDelay);
  v.Field(r.initTimes);
  v.Field(r.answerWait);
  v.Field(r.modemInitString);
  v.Field(r.modemBusyString);
  v.Field(r.modemInitResponse);
  v.Field(r.modemBusyResponse);
  v.Field(r.connect300);
  v.Field(r.connect1200);
  v.Field(r.connect2400);
  v.Field(r.connect9600);
  v.Field(r.connect19200);
  v.Field(r.connect38400);
  v.Field(r.editorCommand);
  v.Field(r.menusPath);
  v.Field(r.textFilesPath);
  v.Field(r.netmailPath);
  v.Field(r.nodelistPath);
  v.Field(r.msgBasePath);
  v.Field(r.swapPath);
  v.Field(r.overlayPath);
  v.Field(r.loadingMessage);
  v.Field(r.selectionMessage);
  v.Field(r.noMailMessage);
  v.Field(r.defaultOrigin);
  v.Field(r.quoteString);
  v.Field(r.lowBaudStart);
  v.Field(r.lowBaudEnd);
  v.Field(r.downloadStart);
  v.Field(r.downloadEnd);
  v.Field(r.maxPages);
  v.Field(r.pageBellLength);
  v.Field(r.pagingStart);
  v.Field(r.pagingEnd);
  v.Field(r.minBaud);
  v.Field(r.minGraphicsBaud);
  v.Field(r.minTransferBaud);
  // Each column is 11 values of 2 bytes, 22 in all, so the four start at 1333, 1355, 1377 and 1399
  // and end with byte 1420.
  v.Field(r.matrixZone);
  v.Field(r.matrixNet);
  v.Field(r.matrixNode);
  v.Field(r.matrixPoint);
  v.Skip(2);  // bytes 1421 and 1422 are not shown
  v.Field(r.newUserSecurity);
  v.Field(r.minNewUserSecurity);
  v.Field(r.newUserCredit);
  v.Field(r.sysopSecurity);
  v.Field(r.sysopName);
  v.Field(r.systemName);
  // systemName ends with byte 1519, so without this skip the switches would be read from 1520
  // instead of 1524.
  v.Skip(4);  // a 32-bit field the report does not show
  // The 25 switches take one byte each, offsets 1524 to 1548. Two of them swapped here would still
  // compile and pass the size check, but each would then show the other's value.
  v.Field(r.shellFromTextfile);
  v.Field(r.swapOnAltJ);
  v.Field(r.swapForEditor);
  v.Field(r.autoLogonChar);
  v.Field(r.fastLogons);
  v.Field(r.useLastRead);
  v.Field(r.monochromeMode);
  v.Field(r.directWrite);
  v.Field(r.snowCheck);
  v.Field(r.netEchoExit);
  v.Field(r.oneWordNames);
  v.Field(r.checkMailAtLogon);
  v.Field(r.askHomePhone);
  v.Field(r.askDataPhone);
  v.Field(r.askBirthDay);
  v.Field(r.askSex);
  v.Field(r.xModem);
  v.Field(r.xModem1K);
  v.Field(r.yModem);
  v.Field(r.yModemG);
  v.Field(r.seaLink);
  v.Field(r.zModem);
  v.Field(r.inputFields);
  v.Field(r.graphicsAvailable);
  v.Field(r.forceUSPhone);
  v.Field(r.inactiveTimeout);
  v.Field(r.logonTime);
  v.Field(r.foreground);
  v.Field(r.background);
  v.Field(r.maxLogonTries);
  v.Field(r.entryFieldColour);
  v.Field(r.borderColour);
  v.Field(r.windowColour);
  v.Field(r.statusBarColour);
  v.Field(r.uploadCreditFactor);
  v.Field(r.screenBlankTime);
  v.Field(r.verifierInitString);
  v.Field(r.dialString);
  v.Field(r.dialSuffix);
  v.Field(r.dupeChecking);
  v.Field(r.verifierNewUserLevel);
  v.Field(r.memberLevel);
  v.Field(r.memberFlagsA);
  v.Field(r.memberFlagsB);
  v.Field(r.memberFlagsC);
  v.Field(r.memberFlagsD);
  v.Field(r.longDistance);
  v.Field(r.longDistanceAllowed);
  v.Field(r.resumeAfterLocal);
  v.Field(r.resumeAfterLongDistance);
  v.Field(r.longDistanceStart);
  v.Field(r.longDistanceEnd);
  v.Field(r.extraSpace);
}
// Compares the total only: it catches a missing field or a wrong capacity, but not two fields of
// equal size in the wrong order.
static_assert(LayoutSize<ConfigRecord>() == ConfigRecordSize);

// Record 0 of `source`, decoded; nothing when the source holds fewer than
// ConfigRecordSize bytes.
std::optional<ConfigRecord> ReadConfigRecord(RecordSource& source);

}  // namespace qbbs

// The one record of QUICKCFG.DAT, the system configuration.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "board/field_meaning.h"
#include "board/record_layout.h"

namespace qbbs {

// Declared here rather than included, because ReadConfigRecord takes it by reference and needs no
// more than the name; config_record.cpp includes the definition to call ReadAt.
class RecordSource;

// The size of the one record of QUICKCFG.DAT.
inline constexpr std::size_t ConfigRecordSize = 2084;

// Matrix addresses 0 to 10 are stored as four parallel arrays.
inline constexpr std::size_t MatrixAddressCount = 11;
using MatrixColumn = std::array<std::int16_t, MatrixAddressCount>;
// Eight characters, one per flag 1 to 8, shown as stored.
using StoredFlags = std::array<char, 8>;

// The members hold decoded values, and their order and padding in memory say nothing about the
// file: the stored order is the one in Layout below, so sizeof(ConfigRecord) is not the record's
// size. Every member has a default because the layout visitors walk a freshly made record, at
// compile time to measure it and in DecodeRecord to fill it.
struct ConfigRecord {
  std::int16_t comPort = 0;
  std::uint16_t initDelay = 0;
  std::uint16_t modemDelay = 0;
  std::int16_t initTimes = 0;
  std::int16_t answerWait = 0;
  // A counted text takes one byte more in the file than its capacity: 70 characters and the length
  // byte make 71, so this one covers bytes 13 to 83 and modemBusyString starts at byte 84.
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
  // The start and end times are kept as the raw signed 32-bit numbers; decoding does not check
  // that a start comes before its end.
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
  // One address is spread over the same index of the four columns: address 2 is matrixZone[2],
  // matrixNet[2], matrixNode[2] and matrixPoint[2]. Each column takes 11 * 2 = 22 bytes, so they
  // start at bytes 1333, 1355, 1377 and 1399.
  MatrixColumn matrixZone{};
  MatrixColumn matrixNet{};
  MatrixColumn matrixNode{};
  MatrixColumn matrixPoint{};
  SecurityBlock newUserSecurity;
  SecurityBlock minNewUserSecurity;
  std::int16_t newUserCredit = 0;
  SecurityBlock sysopSecurity;
  CountedString<35> sysopName;
  CountedString<40> systemName;
  // The system switches, Boolean bytes.
  std::uint8_t shellFromTextfile = 0;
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
  // These two colours are stored in 16 bits, the four further down in one byte each. Narrowing
  // them to match would move every later field, which the assert on verifierInitString catches.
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
  // Unlike the flag sets of a SecurityBlock, which hold eight flags in the bits of one byte, each
  // of these holds eight characters. Meaning::Flags therefore does not fit them: MeaningFits
  // allows it only for a single byte, and the layout lists them as plain.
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
  // The tail of the record, bytes 1684 to 2083, carried along undecoded so that the layout reaches
  // the full 2084 bytes.
  std::array<std::uint8_t, 400> extraSpace{};
};

// The order of these calls is the order of the bytes in the file. Moving, adding or dropping a
// line shifts every field after it, so a change here has to keep the offsets asserted below. The
// record is taken by non-const reference because ByteCursor writes the decoded values through it,
// while the measuring visitors only look at the types.
template <class Visitor>
constexpr void Layout(Visitor& v, ConfigRecord& r) {
  v.Skip(3);  // bytes 0 to 2 are not shown
  v.Field("comPort", r.comPort);
  v.Field("initDelay", r.initDelay);
  v.Field("modemDelay", r.modemDelay);
  v.Field("initTimes", r.initTimes);
  v.Field("answerWait", r.answerWait);
  v.Field("modemInitString", r.modemInitString);
  v.Field("modemBusyString", r.modemBusyString);
  v.Field("modemInitResponse", r.modemInitResponse);
  v.Field("modemBusyResponse", r.modemBusyResponse);
  v.Field("connect300", r.connect300);
  v.Field("connect1200", r.connect1200);
  v.Field("connect2400", r.connect2400);
  v.Field("connect9600", r.connect9600);
  v.Field("connect19200", r.connect19200);
  v.Field("connect38400", r.connect38400);
  v.Field("editorCommand", r.editorCommand);
  v.Field("menusPath", r.menusPath);
  v.Field("textFilesPath", r.textFilesPath);
  v.Field("netmailPath", r.netmailPath);
  v.Field("nodelistPath", r.nodelistPath);
  v.Field("msgBasePath", r.msgBasePath);
  v.Field("swapPath", r.swapPath);
  v.Field("overlayPath", r.overlayPath);
  v.Field("loadingMessage", r.loadingMessage);
  v.Field("selectionMessage", r.selectionMessage);
  v.Field("noMailMessage", r.noMailMessage);
  v.Field("defaultOrigin", r.defaultOrigin);
  v.Field("quoteString", r.quoteString);
  v.Field("lowBaudStart", r.lowBaudStart);
  v.Field("lowBaudEnd", r.lowBaudEnd);
  v.Field("downloadStart", r.downloadStart);
  v.Field("downloadEnd", r.downloadEnd);
  v.Field("maxPages", r.maxPages);
  v.Field("pageBellLength", r.pageBellLength);
  v.Field("pagingStart", r.pagingStart);
  v.Field("pagingEnd", r.pagingEnd);
  v.Field("minBaud", r.minBaud);
  v.Field("minGraphicsBaud", r.minGraphicsBaud);
  v.Field("minTransferBaud", r.minTransferBaud);
  v.Field("matrixZone", r.matrixZone);
  v.Field("matrixNet", r.matrixNet);
  v.Field("matrixNode", r.matrixNode);
  v.Field("matrixPoint", r.matrixPoint);
  // The matrix columns end at byte 1420; without this skip the security blocks would be read two
  // bytes early.
  v.Skip(2);  // bytes 1421 and 1422 are not shown
  v.Field("newUserSecurity", r.newUserSecurity);
  v.Field("minNewUserSecurity", r.minNewUserSecurity);
  v.Field("newUserCredit", r.newUserCredit);
  v.Field("sysopSecurity", r.sysopSecurity);
  v.Field("sysopName", r.sysopName);
  v.Field("systemName", r.systemName);
  // systemName ends at byte 1519 and the switches begin at 1524, so these are bytes 1520 to 1523.
  v.Skip(4);  // a 32-bit field the report does not show
  // The 25 switches take one byte each, bytes 1524 to 1548. The meaning serves other visitors:
  // ByteCursor ignores it and stores the byte as it is, so a value other than 0 or 1 survives
  // decoding.
  v.Field("shellFromTextfile", r.shellFromTextfile, Meaning::Boolean);
  v.Field("swapOnAltJ", r.swapOnAltJ, Meaning::Boolean);
  v.Field("swapForEditor", r.swapForEditor, Meaning::Boolean);
  v.Field("autoLogonChar", r.autoLogonChar, Meaning::Boolean);
  v.Field("fastLogons", r.fastLogons, Meaning::Boolean);
  v.Field("useLastRead", r.useLastRead, Meaning::Boolean);
  v.Field("monochromeMode", r.monochromeMode, Meaning::Boolean);
  v.Field("directWrite", r.directWrite, Meaning::Boolean);
  v.Field("snowCheck", r.snowCheck, Meaning::Boolean);
  v.Field("netEchoExit", r.netEchoExit, Meaning::Boolean);
  v.Field("oneWordNames", r.oneWordNames, Meaning::Boolean);
  v.Field("checkMailAtLogon", r.checkMailAtLogon, Meaning::Boolean);
  v.Field("askHomePhone", r.askHomePhone, Meaning::Boolean);
  v.Field("askDataPhone", r.askDataPhone, Meaning::Boolean);
  v.Field("askBirthDay", r.askBirthDay, Meaning::Boolean);
  v.Field("askSex", r.askSex, Meaning::Boolean);
  v.Field("xModem", r.xModem, Meaning::Boolean);
  v.Field("xModem1K", r.xModem1K, Meaning::Boolean);
  v.Field("yModem", r.yModem, Meaning::Boolean);
  v.Field("yModemG", r.yModemG, Meaning::Boolean);
  v.Field("seaLink", r.seaLink, Meaning::Boolean);
  v.Field("zModem", r.zModem, Meaning::Boolean);
  v.Field("inputFields", r.inputFields, Meaning::Boolean);
  v.Field("graphicsAvailable", r.graphicsAvailable, Meaning::Boolean);
  v.Field("forceUSPhone", r.forceUSPhone, Meaning::Boolean);
  v.Field("inactiveTimeout", r.inactiveTimeout);
  v.Field("logonTime", r.logonTime);
  // A colour is a code into the 16 names of ColourNames. Decoding does not check the range, so a
  // stored value can lie outside 0 to 15 and must be checked before it is used as an index.
  v.Field("foreground", r.foreground, Meaning::Colour);
  v.Field("background", r.background, Meaning::Colour);
  v.Field("maxLogonTries", r.maxLogonTries);
  v.Field("entryFieldColour", r.entryFieldColour, Meaning::Colour);
  v.Field("borderColour", r.borderColour, Meaning::Colour);
  v.Field("windowColour", r.windowColour, Meaning::Colour);
  v.Field("statusBarColour", r.statusBarColour, Meaning::Colour);
  v.Field("uploadCreditFactor", r.uploadCreditFactor);
  v.Field("screenBlankTime", r.screenBlankTime);
  v.Field("verifierInitString", r.verifierInitString);
  v.Field("dialString", r.dialString);
  v.Field("dialSuffix", r.dialSuffix);
  v.Field("dupeChecking", r.dupeChecking, Meaning::Boolean);
  v.Field("verifierNewUserLevel", r.verifierNewUserLevel);
  v.Field("memberLevel", r.memberLevel);
  v.Field("memberFlagsA", r.memberFlagsA);
  v.Field("memberFlagsB", r.memberFlagsB);
  v.Field("memberFlagsC", r.memberFlagsC);
  v.Field("memberFlagsD", r.memberFlagsD);
  v.Field("longDistance", r.longDistance);
  v.Field("longDistanceAllowed", r.longDistanceAllowed, Meaning::Boolean);
  v.Field("resumeAfterLocal", r.resumeAfterLocal, Meaning::Boolean);
  v.Field("resumeAfterLongDistance", r.resumeAfterLongDistance, Meaning::Boolean);
  v.Field("longDistanceStart", r.longDistanceStart);
  v.Field("longDistanceEnd", r.longDistanceEnd);
  v.Field("extraSpace", r.extraSpace);
}
// These asserts pin fields along the record, so a wrong size is narrowed down to the fields
// between two of them. For editorCommand: 13 bytes before the first text, two texts of 71 and
// eight of 41 give 13 + 142 + 328 = 483. They compare sizes only, so swapping two neighbours of
// equal size, such as netmailPath and nodelistPath, still compiles.
static_assert(LayoutOffset<ConfigRecord>("comPort") == 3);
static_assert(LayoutOffset<ConfigRecord>("editorCommand") == 483);
static_assert(LayoutOffset<ConfigRecord>("quoteString") == 1295);
static_assert(LayoutOffset<ConfigRecord>("matrixZone") == 1333);
static_assert(LayoutOffset<ConfigRecord>("newUserSecurity") == 1423);
static_assert(LayoutOffset<ConfigRecord>("sysopName") == 1443);
static_assert(LayoutOffset<ConfigRecord>("shellFromTextfile") == 1524);
static_assert(LayoutOffset<ConfigRecord>("verifierInitString") == 1566);
static_assert(LayoutOffset<ConfigRecord>("extraSpace") == 1684);
// ReadConfigRecord sizes its buffer by ConfigRecordSize while DecodeRecord needs LayoutSize bytes;
// this equality, 1684 + 400 = 2084, keeps the two in step.
static_assert(LayoutSize<ConfigRecord>() == ConfigRecordSize);

// Record 0 of `source`, decoded; nothing when the source holds fewer than
// ConfigRecordSize bytes.
std::optional<ConfigRecord> ReadConfigRecord(RecordSource& source);

}  // namespace qbbs

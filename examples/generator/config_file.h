// QUICKCFG.DAT from system configuration field values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "examples/generator/record_builder.h"

namespace qbbs::build {

inline constexpr std::size_t ConfigBytes = 2084;

struct MatrixAddress {
  std::int16_t zone = 0;
  std::int16_t net = 0;
  std::int16_t node = 0;
  std::int16_t point = 0;
};

// Every field of the record; texts must fit their fields. Boolean bytes are
// plain bytes, so a test can store values other than 0 and 1.
struct ConfigFields {
  std::int16_t comPort = 0;
  std::uint16_t initDelay = 0;
  std::uint16_t modemDelay = 0;
  std::int16_t initTimes = 0;
  std::int16_t answerWait = 0;
  std::string modemInitString{}, modemBusyString{};                      // up to 70 characters
  std::string modemInitResponse{}, modemBusyResponse{};                  // up to 40
  std::string connect300{}, connect1200{}, connect2400{};                // up to 40
  std::string connect9600{}, connect19200{}, connect38400{};             // up to 40
  std::string editorCommand{};                                           // up to 70
  std::string menusPath{}, textFilesPath{}, netmailPath{};               // up to 66
  std::string nodelistPath{}, msgBasePath{}, swapPath{}, overlayPath{};  // up to 66
  std::string loadingMessage{}, selectionMessage{}, noMailMessage{};     // up to 70
  std::string defaultOrigin{};                                           // up to 58
  std::string quoteString{};                                             // up to 3
  std::int32_t lowBaudStart = 0, lowBaudEnd = 0;
  std::int32_t downloadStart = 0, downloadEnd = 0;
  std::int16_t maxPages = 0;
  std::int16_t pageBellLength = 0;
  std::int32_t pagingStart = 0, pagingEnd = 0;
  std::int16_t minBaud = 0, minGraphicsBaud = 0, minTransferBaud = 0;
  std::array<MatrixAddress, 11> matrix{};
  SecurityFields newUserSecurity{}, minNewUserSecurity{};
  std::int16_t newUserCredit = 0;
  SecurityFields sysopSecurity{};
  std::string sysopName{};   // up to 35
  std::string systemName{};  // up to 40
  std::uint8_t shellFromTextfile = 0, swapOnAltJ = 0, swapForEditor = 0, autoLogonChar = 0;
  std::uint8_t fastLogons = 0, useLastRead = 0, monochromeMode = 0, directWrite = 0, snowCheck = 0;
  std::uint8_t netEchoExit = 0, oneWordNames = 0, checkMailAtLogon = 0;
  std::uint8_t askHomePhone = 0, askDataPhone = 0, askBirthDay = 0, askSex = 0;
  std::uint8_t xModem = 0, xModem1K = 0, yModem = 0, yModemG = 0, seaLink = 0, zModem = 0;
  std::uint8_t inputFields = 0, graphicsAvailable = 0, forceUSPhone = 0;
  std::int16_t inactiveTimeout = 0;
  std::int16_t logonTime = 0;
  std::int16_t foreground = 0, background = 0;
  std::int16_t maxLogonTries = 0;
  std::uint8_t entryFieldColour = 0, borderColour = 0, windowColour = 0, statusBarColour = 0;
  std::int16_t uploadCreditFactor = 0;
  std::uint8_t screenBlankTime = 0;
  std::string verifierInitString{};        // up to 35
  std::string dialString{}, dialSuffix{};  // up to 15
  std::uint8_t dupeChecking = 0;
  std::uint16_t verifierNewUserLevel = 0;
  std::uint16_t memberLevel = 0;
  // Up to eight characters each, stored as given; the rest of the eight
  // bytes holds the filler.
  std::string memberFlagsA{}, memberFlagsB{}, memberFlagsC{}, memberFlagsD{};
  std::uint16_t longDistance = 0;
  std::uint8_t longDistanceAllowed = 0, resumeAfterLocal = 0, resumeAfterLongDistance = 0;
  std::int32_t longDistanceStart = 0, longDistanceEnd = 0;
  // Every byte no field value covers: the bytes the report never shows and
  // the unused characters of the texts.
  std::uint8_t filler = 0;
};

Bytes ConfigRecordBytes(const ConfigFields& config);

}  // namespace qbbs::build

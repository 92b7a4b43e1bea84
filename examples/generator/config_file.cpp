/*
 * Builds the bytes of a QUICKCFG.DAT record from plain field values. The whole record is first
 * covered with the filler byte, then each value is written over it at a literal offset, so
 * whatever is not written keeps the filler. The offsets repeat what Layout in config_record.h adds
 * up from field sizes, and the two have to change together.
 */
#include "examples/generator/config_file.h"

#include <stdexcept>

namespace qbbs::build {
namespace {

// The length is checked before anything is written, since a ninth character would run into the
// next field. Shorter flags leave the filler behind them: three characters at 1639 fill 1639 to
// 1641, and 1642 to 1646 keep it.
void StoredFlags(RecordBuilder& record, std::size_t offset, const std::string& flags) {
  if (flags.size() > 8) throw std::length_error("member flags hold eight characters");
  record.Raw(offset, Bytes(flags.begin(), flags.end()));
}

}  // namespace

Bytes ConfigRecordBytes(const ConfigFields& c) {
  RecordBuilder record(ConfigBytes);
  // Has to come first, as it covers all 2084 bytes and would wipe out any field written earlier.
  record.Raw(0, Bytes(ConfigBytes, c.filler));

  record.I16(3, c.comPort).U16(5, c.initDelay).U16(7, c.modemDelay).I16(9, c.initTimes).I16(11, c.answerWait);
  // The arguments are offset, capacity and text. The next field starts at offset + capacity + 1,
  // here 13 + 70 + 1 = 84.
  record.Text(13, 70, c.modemInitString).Text(84, 70, c.modemBusyString);
  record.Text(155, 40, c.modemInitResponse).Text(196, 40, c.modemBusyResponse);
  record.Text(237, 40, c.connect300).Text(278, 40, c.connect1200).Text(319, 40, c.connect2400);
  record.Text(360, 40, c.connect9600).Text(401, 40, c.connect19200).Text(442, 40, c.connect38400);
  record.Text(483, 70, c.editorCommand);
  record.Text(554, 66, c.menusPath).Text(621, 66, c.textFilesPath).Text(688, 66, c.netmailPath);
  record.Text(755, 66, c.nodelistPath).Text(822, 66, c.msgBasePath).Text(889, 66, c.swapPath);
  record.Text(956, 66, c.overlayPath);
  record.Text(1023, 70, c.loadingMessage).Text(1094, 70, c.selectionMessage).Text(1165, 70, c.noMailMessage);
  record.Text(1236, 58, c.defaultOrigin).Text(1295, 3, c.quoteString);

  record.I32(1299, c.lowBaudStart).I32(1303, c.lowBaudEnd).I32(1307, c.downloadStart).I32(1311, c.downloadEnd);
  record.I16(1315, c.maxPages).I16(1317, c.pageBellLength).I32(1319, c.pagingStart).I32(1323, c.pagingEnd);
  record.I16(1327, c.minBaud).I16(1329, c.minGraphicsBaud).I16(1331, c.minTransferBaud);
  // Turns the array of addresses into the file's four parallel columns, each 22 bytes after the
  // one before. Address 3 has its zone at 1333 + 6 = 1339, net at 1361, node at 1383 and point at
  // 1405.
  for (std::size_t i = 0; i < c.matrix.size(); ++i) {
    record.I16(1333 + 2 * i, c.matrix[i].zone).I16(1355 + 2 * i, c.matrix[i].net);
    record.I16(1377 + 2 * i, c.matrix[i].node).I16(1399 + 2 * i, c.matrix[i].point);
  }

  // Bytes 1421 and 1422, between the last point and this block, keep the filler.
  record.Security(1423, c.newUserSecurity);
  record.Security(1429, c.minNewUserSecurity);
  record.I16(1435, c.newUserCredit);
  record.Security(1437, c.sysopSecurity);
  record.Text(1443, 35, c.sysopName).Text(1479, 40, c.systemName);

  // Listed in file order, since the position in this array decides the offset: askHomePhone, at
  // index 12, lands at 1524 + 12 = 1536.
  const std::uint8_t switches[] = {c.shellFromTextfile,
                                   c.swapOnAltJ,
                                   c.swapForEditor,
                                   c.autoLogonChar,
                                   c.fastLogons,
                                   c.useLastRead,
                                   c.monochromeMode,
                                   c.directWrite,
                                   c.snowCheck,
                                   c.netEchoExit,
                                   c.oneWordNames,
                                   c.checkMailAtLogon,
                                   c.askHomePhone,
                                   c.askDataPhone,
                                   c.askBirthDay,
                                   c.askSex,
                                   c.xModem,
                                   c.xModem1K,
                                   c.yModem,
                                   c.yModemG,
                                   c.seaLink,
                                   c.zModem,
                                   c.inputFields,
                                   c.graphicsAvailable,
                                   c.forceUSPhone};
  // Each element is one byte, so the size is the count. A switch left out fails here instead of
  // shifting those after it, but a swapped pair goes unnoticed.
  static_assert(sizeof switches == 25);
  // systemName ends with byte 1519; the four bytes up to here keep the filler.
  record.Raw(1524, switches);

  record.I16(1549, c.inactiveTimeout).I16(1551, c.logonTime).I16(1553, c.foreground).I16(1555, c.background);
  record.I16(1557, c.maxLogonTries);
  record.U8(1559, c.entryFieldColour).U8(1560, c.borderColour).U8(1561, c.windowColour);
  record.U8(1562, c.statusBarColour);
  record.I16(1563, c.uploadCreditFactor).U8(1565, c.screenBlankTime);

  // Capacities 35, 15 and 15 take 36, 16 and 16 bytes, which leads from 1566 to 1602, 1618 and
  // 1634.
  record.Text(1566, 35, c.verifierInitString).Text(1602, 15, c.dialString).Text(1618, 15, c.dialSuffix);
  record.U8(1634, c.dupeChecking).U16(1635, c.verifierNewUserLevel).U16(1637, c.memberLevel);
  StoredFlags(record, 1639, c.memberFlagsA);
  StoredFlags(record, 1647, c.memberFlagsB);
  StoredFlags(record, 1655, c.memberFlagsC);
  StoredFlags(record, 1663, c.memberFlagsD);
  record.U16(1671, c.longDistance).U8(1673, c.longDistanceAllowed).U8(1674, c.resumeAfterLocal);
  record.U8(1675, c.resumeAfterLongDistance);
  // The last field ends with byte 1683. The 400 bytes from 1684 on, extraSpace in the decoded
  // record, hold only the filler.
  record.I32(1676, c.longDistanceStart).I32(1680, c.longDistanceEnd);
  return record.Get();
}

}  // namespace qbbs::build

/*
 * Builds the message area table of the demo board: 200 slots, of which a few are filled and the
 * rest keep their defaults. Each filled slot is written as one designated initialiser, so a field
 * left out takes the default from MsgAreaFields. Two shared security tables and one shared origin
 * text are copied into the slots, and MsgAreaFileBytes then turns the table into bytes. The
 * entries cover the mail types, statuses and alias modes, plus some unusual values that a reader
 * of the file has to cope with.
 */
#include "examples/generator/demo_board.h"
#include "examples/generator/msg_area_file.h"

namespace qbbs::build {
namespace {

// Standard, Both and NoAliases are 0, like the defaults in MsgAreaFields, so an area that omits
// one of these fields gets that setting.
constexpr std::uint8_t Standard = 0, NetMail = 1, EMail = 2, EchoMail = 3;
constexpr std::uint8_t Both = 0, Private = 1, Public = 2, ReadOnly = 3;
constexpr std::uint8_t NoAliases = 0, MaybeAliases = 1, Aliases = 2;

// Takes flag numbers 1 to 8: Flag(3) is 1 << 2 = 4 and Flag(8) is 128. Flag(9) would be 256, which
// the cast cuts to 0.
constexpr std::uint8_t Flag(int number) { return static_cast<std::uint8_t>(1u << (number - 1)); }

// The four security blocks of the areas open to every caller, and of those
// kept for members.
constexpr std::array<SecurityFields, 4> EveryoneSecurity = {{
    {.level = 10},
    {.level = 10},
    {.level = 100, .flagsA = Flag(1)},
    {.level = 32000, .flagsA = Flag(1) | Flag(8), .flagsD = Flag(8)},
}};

// Joining flags with | gives an int. The braces accept it for a byte only because it is a constant
// that fits, as with 1 | 2 = 3 here.
constexpr std::array<SecurityFields, 4> MemberSecurity = {{
    {.level = 20, .flagsA = Flag(2)},
    {.level = 50, .flagsA = Flag(2), .flagsB = Flag(3)},
    {.level = 100, .flagsA = Flag(1) | Flag(2)},
    {.level = 65535, .flagsA = 0xFF, .flagsB = 0xFF, .flagsC = 0xFF, .flagsD = 0xFF},
}};

// At 43 characters this fits the 58 the origin field has room for; a longer text would make
// RecordBuilder::Text throw. The slots wrap it in std::string because a string_view does not
// convert to one implicitly.
constexpr std::string_view Origin = "Quernby Point BBS * Ostrelak * (2:280/1042)";

}  // namespace

// Area n is entry n - 1; the slots between the areas in use stay empty.
Bytes DemoMsgAreaFile() {
  // Every slot becomes a record, used or not, so the file is 200 * 148 = 29600 bytes.
  std::vector<MsgAreaFields> areas(200);
  areas[0] = {.areaName = "Netmail",
              .mailType = NetMail,
              .messageStatus = Private,
              .aliases = NoAliases,
              .allowDelete = 1,
              .maxMessages = 500,
              .daysKeepReceived = 14,
              .daysKeepOld = 30,
              .security = MemberSecurity};
  // The status is left out, so this area takes Both.
  areas[1] = {.areaName = "Local: General chat",
              .mailType = Standard,
              .combined = 1,
              .aliases = MaybeAliases,
              .allowDelete = 1,
              .maxMessages = 1000,
              .daysKeepReceived = 30,
              .daysKeepOld = 60,
              .security = EveryoneSecurity};
  // The mail type and aliases are left out, which makes this a Standard area with NoAliases.
  areas[2] = {.areaName = "Local: Questions to the sysop",
              .messageStatus = Private,
              .allowDelete = 1,
              .maxMessages = 200,
              .daysKeepReceived = 7,
              .daysKeepOld = 90,
              .security = EveryoneSecurity};
  areas[4] = {.areaName = "Local: For sale and wanted",
              .messageStatus = Public,
              .combined = 1,
              .maxMessages = 300,
              .daysKeepOld = 45,
              .security = EveryoneSecurity};
  // Both day counts are left out and are stored as 0.
  areas[9] = {.areaName = "Bulletins and announcements",
              .messageStatus = ReadOnly,
              .combined = 1,
              .maxMessages = 100,
              .security = EveryoneSecurity};
  areas[19] = {.areaName = "Internet e-mail",
               .mailType = EMail,
               .messageStatus = Private,
               .akaAddress = 2,
               .allowDelete = 1,
               .maxMessages = 250,
               .daysKeepReceived = 10,
               .daysKeepOld = 20,
               .security = MemberSecurity};
  areas[29] = {.areaName = "FidoNet: Sysops' chatter (SYSOP)",
               .mailType = EchoMail,
               .messageStatus = Public,
               .combined = 1,
               .akaAddress = 1,
               .originLine = std::string(Origin),
               .maxMessages = 2000,
               .daysKeepReceived = 21,
               .daysKeepOld = 21,
               .security = MemberSecurity};
  areas[30] = {.areaName = "FidoNet: QuickBBS support (QUICKBBS)",
               .mailType = EchoMail,
               .messageStatus = Public,
               .combined = 1,
               .akaAddress = 1,
               .originLine = std::string(Origin),
               .maxMessages = 1500,
               .daysKeepReceived = 30,
               .daysKeepOld = 30,
               .security = EveryoneSecurity};
  // 40000 is above 32767, so a reader must take the count as unsigned. It is stored as the bytes
  // 40 9C in hexadecimal.
  areas[31] = {.areaName = "FidoNet: Programming in Pascal (PASCAL)",
               .mailType = EchoMail,
               .messageStatus = Public,
               .combined = 1,
               .akaAddress = 1,
               .originLine = std::string(Origin),
               .maxMessages = 40000,
               .daysKeepReceived = 60,
               .daysKeepOld = 60,
               .security = EveryoneSecurity};
  areas[74] = {.areaName = "RegionNet: Regional news",
               .mailType = EchoMail,
               .messageStatus = Public,
               .akaAddress = 3,
               .originLine = "The Quernby Point outpost of RegionNet",
               .maxMessages = 800,
               .daysKeepReceived = 14,
               .daysKeepOld = 14,
               .security = EveryoneSecurity};
  // The balance value puts 0xFF in bytes 136 to 147, which are 0 in the other records.
  areas[149] = {.areaName = "Handles corner",
                .aliases = Aliases,
                .allowDelete = 1,
                .maxMessages = 400,
                .daysKeepReceived = 30,
                .daysKeepOld = 30,
                .security = MemberSecurity,
                .balance = 0xFF};
  // The last slot, area 200.
  areas[199] = {.areaName = "Local: Test messages",
                .messageStatus = Both,
                .aliases = MaybeAliases,
                .allowDelete = 1,
                .maxMessages = 50,
                .daysKeepReceived = 1,
                .daysKeepOld = 2,
                .security = EveryoneSecurity};
  // A slot whose area was removed: its name is empty, its old settings remain.
  areas[50] = {.mailType = EchoMail,
               .messageStatus = Public,
               .akaAddress = 1,
               .originLine = std::string(Origin),
               .maxMessages = 600,
               .security = EveryoneSecurity};
  // Records follow the index and not the order of the assignments above, so entry 50 is written as
  // area 51.
  return MsgAreaFileBytes(areas);
}

}  // namespace qbbs::build

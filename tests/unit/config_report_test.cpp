// The whole report body for a record that holds a different value in every
// field, so that each line shows its own field's offset and signedness.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/unit/config_report_fixture.h"

namespace qbbs::test {
namespace {

build::ConfigFields DistinctFields() {
  build::ConfigFields c;
  c.comPort = -2;
  c.initDelay = 40001;
  c.modemDelay = 40002;
  c.initTimes = -4;
  c.answerWait = -5;
  c.modemInitString = "ATZ INIT";
  c.modemBusyString = "ATH1 BUSY";
  c.modemInitResponse = "INIT OK";
  c.modemBusyResponse = "BUSY OK";
  c.connect300 = "C300";
  c.connect1200 = "C1200";
  c.connect2400 = "C2400";
  c.connect9600 = "C9600";
  c.connect19200 = "C19200";
  c.connect38400 = "C38400";
  c.editorCommand = "EDIT.EXE *F";
  c.menusPath = "M:\\MENUS\\";
  c.textFilesPath = "T:\\TEXT\\";
  c.netmailPath = "N:\\NET\\";
  c.nodelistPath = "L:\\NODES\\";
  c.msgBasePath = "B:\\MSG\\";
  c.swapPath = "S:\\SWAP\\";
  c.overlayPath = "O:\\OVL\\";
  c.loadingMessage = "Loading";
  c.selectionMessage = "Select";
  c.noMailMessage = "No mail";
  c.defaultOrigin = "Origin";
  c.quoteString = "QS>";  // fills its three characters
  c.lowBaudStart = -100001;
  c.lowBaudEnd = 100002;
  c.downloadStart = -100003;
  c.downloadEnd = 100004;
  c.maxPages = -6;
  c.pageBellLength = -7;
  c.pagingStart = -100005;
  c.pagingEnd = 100006;
  c.minBaud = -9;
  c.minGraphicsBaud = -10;
  c.minTransferBaud = -11;
  for (std::int16_t i = 0; i < 11; ++i) {
    c.matrix[i] = {.zone = static_cast<std::int16_t>(i + 1),
                   .net = static_cast<std::int16_t>(-100 - i),
                   .node = static_cast<std::int16_t>(200 + i),
                   .point = static_cast<std::int16_t>(-300 - i)};
  }
  c.newUserSecurity = {.level = 40003, .flagsA = 0x01, .flagsB = 0x02, .flagsC = 0x04, .flagsD = 0x08};
  c.minNewUserSecurity = {.level = 40004, .flagsA = 0x10, .flagsB = 0x20, .flagsC = 0x40, .flagsD = 0x80};
  c.newUserCredit = -12;
  c.sysopSecurity = {.level = 40005, .flagsA = 0x03, .flagsB = 0x0C, .flagsC = 0x30, .flagsD = 0xC0};
  c.sysopName = "Sysop";
  c.systemName = "Caf\x82 BBS";  // a code page 437 letter, written as held
  // The switches: Yes, No, then the numbers 2 to 24 for the other 23.
  std::uint8_t* switches[] = {&c.shellFromTextfile,
                              &c.swapOnAltJ,
                              &c.swapForEditor,
                              &c.autoLogonChar,
                              &c.fastLogons,
                              &c.useLastRead,
                              &c.monochromeMode,
                              &c.directWrite,
                              &c.snowCheck,
                              &c.netEchoExit,
                              &c.oneWordNames,
                              &c.checkMailAtLogon,
                              &c.askHomePhone,
                              &c.askDataPhone,
                              &c.askBirthDay,
                              &c.askSex,
                              &c.xModem,
                              &c.xModem1K,
                              &c.yModem,
                              &c.yModemG,
                              &c.seaLink,
                              &c.zModem,
                              &c.inputFields,
                              &c.graphicsAvailable,
                              &c.forceUSPhone};
  *switches[0] = 1;
  for (std::uint8_t i = 1; i < 25; ++i) *switches[i] = i == 1 ? 0 : i;
  c.inactiveTimeout = -13;
  c.logonTime = -14;
  c.foreground = 14;
  c.background = 13;
  c.maxLogonTries = -15;
  c.entryFieldColour = 10;
  c.borderColour = 12;
  c.windowColour = 9;
  c.statusBarColour = 200;
  c.uploadCreditFactor = -16;
  c.screenBlankTime = 250;
  c.verifierInitString = "VINIT";
  c.dialString = "ATDT";
  c.dialSuffix = "SFX";
  c.dupeChecking = 25;
  c.verifierNewUserLevel = 40006;
  c.memberLevel = 40007;
  c.memberFlagsA = "X-X-----";
  c.memberFlagsB = "10101010";
  c.memberFlagsC = "ABCDEFGH";
  c.memberFlagsD = "--XX--XX";
  c.longDistance = 40008;
  c.longDistanceAllowed = 26;
  c.resumeAfterLocal = 27;
  c.resumeAfterLongDistance = 28;
  c.longDistanceStart = -100007;
  c.longDistanceEnd = 100008;
  c.filler = 0xEE;  // unshown bytes and unused text characters
  return c;
}

// The four lines of flag sets A to D: `first` labels set A, and sets B to D
// share their labels in every block.
std::vector<std::string> FlagLines(const std::string& first, const std::string& a, const std::string& b,
                                   const std::string& c, const std::string& d) {
  return {first + a, "                    B flag       : " + b, "                    C flag       : " + c,
          "                    D flag       : " + d};
}

// The ten address lines of DistinctFields(): entry i holds zone i + 1, net
// -100 - i, node 200 + i and point -300 - i.
std::vector<std::string> MatrixLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) {
    lines.push_back("    Matrix Addresses             : " + std::to_string(i + 1) + ":" + std::to_string(-100 - i) +
                    "/" + std::to_string(200 + i) + "." + std::to_string(-300 - i));
  }
  return lines;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const std::vector<std::string>& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

const std::vector<std::string> DistinctReport =
    Joined({{
                " \x04 MODEM PARAMETERS -",
                "   Com Port                     : -2",
                "   Initialisation Delay         : 40001",
                "   Modem Delay                  : 40002",
                "   Initialisation Times         : -4",
                "   Answer Wait                  : -5",
                "   Modem Initialisation String  : ATZ INIT",
                "   Modem Busy String            : ATH1 BUSY",
                "   Modem Initialisation Responce: INIT OK",
                "   Modem Busy Responce          : BUSY OK",
                "   Connect 300                  : C300",
                "   Connect 1200                 : C1200",
                "   Connect 2400                 : C2400",
                "   Connect 9600                 : C9600",
                "   Connect 19200                : C19200",
                "   Connect 38400                : C38400",
                "",
                " \x04 SYSTEM PATHS -",
                "   Editor Command String    ",
                "   : EDIT.EXE *F",
                "   Menus directory   ",
                "   : M:\\MENUS\\",
                "   Text files directory  ",
                "   : T:\\TEXT\\",
                "   Netmail directory ",
                "    : N:\\NET\\",
                "   Nodelist directory  ",
                "   : L:\\NODES\\",
                "   Message base directory    ",
                "   : B:\\MSG\\",
                "   Swap Path  ",
                "   : S:\\SWAP\\",
                "   OverLay Path   ",
                "   : O:\\OVL\\",
                "",
                " \x04 SYSTEM MISCELLANEOUS STRINGS -",
                "   Loading Message ",
                "   : Loading",
                "   Selection Message",
                "   : Select",
                "   No Mail Received Message ",
                "   : No mail",
                "   Default Origin Line ",
                "    : Origin",
                "   Quote String ",
                "   : QS>",
                "",
                " \x04 USER RESTRICTIONS -",
                "   Low Buad Rate Start Time    : -100001",
                "   Low Buad Rate End Time      : 100002",
                "   Down Load Hours Start Time  : -100003",
                "   Down Load Hours End Time    : 100004",
                "   Maximum Number of Pages     : -6",
                "   Page Bell Length            : -7",
                "   Paging Hours Start Time     : -100005",
                "   Paging Hours End Time       : 100006",
                "   Miminum Baud Rate           : -9",
                "   Miminum Baud to use Graphic : -10",
                "   Miminum Baud for Transfers  : -11",
                "",
                " \x04 Address -",
            },
            MatrixLines(),
            {
                "",
                " \x04 DEFAULT INFORMATION FOR NEW USERS -",
                "   Default New User Security     : 40003",
            },
            FlagLines("   Default flags  - A flag       : ", "X-------", "-X------", "--X-----", "---X----"),
            {
                "",
                "   Miminum New User Security     : 40004",
            },
            FlagLines("   Miminum N/U    - A flag       : ", "----X---", "-----X--", "------X-", "-------X"),
            {
                "   Default New User Credit       : -12",
                "",
                " \x04 SYSOP SECURITY -",
                "   Sysop Security Level          : 40005",
            },
            FlagLines("   Sysop flags    - A flag       : ", "XX------", "--XX----", "----XX--", "------XX"),
            {
                "   Sysop Name                    : Sysop",
                "   System Name                   : Caf\x82 BBS",
                "",
                " \x04 MISCELLANOUS SYSTEM PARAMETERS -",
                "   Shell from Textfile           : Yes",
                "   Swap to Disk on Alt J         : No ",
                "   Swap to Disk for Editor(Ext)  : 2  ",
                "   Ouptut Auto Logon Character   : 3  ",
                "   Allow fast logons             : 4  ",
                "   Use Last Read Pointers        : 5  ",
                "   Monochrome mode               : 6  ",
                "   Direct write mode             : 7  ",
                "   Snow check                    : 8  ",
                "   Exit error levels Net/Echo    : 9  ",
                "   Use One word Names            : 10 ",
                "   Check mail at logon           : 11 ",
                "   Ask for Home Phone            : 12 ",
                "   Ask for Data Phone            : 13 ",
                "   Ask for Birth Day             : 14 ",
                "   Ask for Sex                   : 15 ",
                "   Use X Modem Protocol          : 16 ",
                "   Use X Modem 1 K Protocol      : 17 ",
                "   Use Y Modem Protocol          : 18 ",
                "   Use Y Modem G Protocol        : 19 ",
                "   Use SeaLink Protocol          : 20 ",
                "   Use Z Modem Protocol          : 21 ",
                "   Inp Fields                    : 22 ",
                "   Are Graphics available        : 23 ",
                "   Force US Style Phone Number   : 24 ",
                "   Inactive Time out             : -13",
                "   Logon on Time                 : -14",
                "   Foreground                    : Yellow",
                "   Background                    : Light magenta",
                "   Maximum Number of Logon Tries : -15",
                "   Entry Field Color             : Light green",
                "   Border Color                  : Light red",
                "   Window Color                  : Light blue",
                "   Status Bar Color              : 200",
                "   Upload credit factor          : -16",
                "   Screen Blank Time             : 250",
                "",
                " \x04 CALL BACK VERIFIER -",
                "   Verifier Initialisation string: VINIT",
                "   Dial String                   : ATDT",
                "   Dial Suffix                   : SFX",
                "   Dupe Checking On              : 25 ",
                "   New-user security             : 40006",
                "   Members Security              : 40007",
            },
            FlagLines("   Members flags  - A flag       : ", "X-X-----", "10101010", "ABCDEFGH", "--XX--XX"),
            {
                "   Long Distance                 : 40008",
                "   Long Distance Allowed         : 26 ",
                "   Resume bbs after Local call   : 27 ",
                "   Resume BBS after L / D call   : 28 ",
                "   Long Distance Start Time      : -100007",
                "   Long Distance End Time        : 100008",
                "",
                "   Extra Space of an Array of 1 to 400 or Bytes not used. ",
                "",
            }});

TEST(ConfigReport, EveryLineShowsItsOwnField) {
  const std::string body = ReportBody(DistinctFields());
  std::vector<std::string> lines = SplitLines(body);
  EXPECT_EQ(lines.size(), DistinctReport.size());
  for (std::size_t i = 0; i < std::min(lines.size(), DistinctReport.size()); ++i) {
    EXPECT_EQ(lines[i], DistinctReport[i]) << "line " << i + 1;
  }
  EXPECT_EQ(body, Lines(DistinctReport));
}

TEST(ReadConfigRecord, NeedsTheWholeFirstRecord) {
  build::Bytes bytes = build::ConfigRecordBytes(DistinctFields());
  std::string whole = SectionText(WriteConfigSections, Decoded(bytes));
  for (std::size_t size : {0u, 1u, 2083u}) {
    build::Bytes shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    MemoryRecords source(shorter);
    EXPECT_FALSE(ReadConfigRecord(source)) << size;
  }
  // Bytes after the first record are never read.
  build::Bytes longer = bytes;
  longer.push_back(0x01);
  EXPECT_EQ(SectionText(WriteConfigSections, Decoded(longer)), whole);
  longer = bytes;
  const build::Bytes second = build::ConfigRecordBytes({});
  longer.insert(longer.end(), second.begin(), second.end());
  EXPECT_EQ(SectionText(WriteConfigSections, Decoded(longer)), whole);
}

}  // namespace
}  // namespace qbbs::test

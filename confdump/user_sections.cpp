// DEFAULT INFORMATION FOR NEW USERS, SYSOP SECURITY, MISCELLANOUS SYSTEM
// PARAMETERS and CALL BACK VERIFIER.
#include "board/code_tables.h"
#include "common/renderers.h"
#include "common/security_block.h"
#include "common/text_stream.h"
#include "confdump/config_sections.h"
#include "confdump/section_lines.h"

namespace qbbs {
namespace {

using R = const ConfigRecord&;

constexpr std::string_view FlagB = "                    B flag       : ";
constexpr std::string_view FlagC = "                    C flag       : ";
constexpr std::string_view FlagD = "                    D flag       : ";

constexpr SecurityLabels NewUserLabels{
    "   Default New User Security     : ", "   Default flags  - A flag       : ", FlagB, FlagC, FlagD};
constexpr SecurityLabels MinNewUserLabels{
    "   Miminum New User Security     : ", "   Miminum N/U    - A flag       : ", FlagB, FlagC, FlagD};
constexpr std::string_view NewUserCreditLabel = "   Default New User Credit       : ";

constexpr SecurityLabels SysopLabels{
    "   Sysop Security Level          : ", "   Sysop flags    - A flag       : ", FlagB, FlagC, FlagD};
constexpr std::string_view SysopNameLabel = "   Sysop Name                    : ";
constexpr std::string_view SystemNameLabel = "   System Name                   : ";

constexpr ValueLine MiscLines[] = {
    {"   Shell from Textfile           : ", [](R r) { return YesNoText(r.shellFromTextfile); }},
    {"   Swap to Disk on Alt J         : ", [](R r) { return YesNoText(r.swapOnAltJ); }},
    {"   Swap to Disk for Editor(Ext)  : ", [](R r) { return YesNoText(r.swapForEditor); }},
    {"   Ouptut Auto Logon Character   : ", [](R r) { return YesNoText(r.autoLogonChar); }},
    {"   Allow fast logons             : ", [](R r) { return YesNoText(r.fastLogons); }},
    {"   Use Last Read Pointers        : ", [](R r) { return YesNoText(r.useLastRead); }},
    {"   Monochrome mode               : ", [](R r) { return YesNoText(r.monochromeMode); }},
    {"   Direct write mode             : ", [](R r) { return YesNoText(r.directWrite); }},
    {"   Snow check                    : ", [](R r) { return YesNoText(r.snowCheck); }},
    {"   Exit error levels Net/Echo    : ", [](R r) { return YesNoText(r.netEchoExit); }},
    {"   Use One word Names            : ", [](R r) { return YesNoText(r.oneWordNames); }},
    {"   Check mail at logon           : ", [](R r) { return YesNoText(r.checkMailAtLogon); }},
    {"   Ask for Home Phone            : ", [](R r) { return YesNoText(r.askHomePhone); }},
    {"   Ask for Data Phone            : ", [](R r) { return YesNoText(r.askDataPhone); }},
    {"   Ask for Birth Day             : ", [](R r) { return YesNoText(r.askBirthDay); }},
    {"   Ask for Sex                   : ", [](R r) { return YesNoText(r.askSex); }},
    {"   Use X Modem Protocol          : ", [](R r) { return YesNoText(r.xModem); }},
    {"   Use X Modem 1 K Protocol      : ", [](R r) { return YesNoText(r.xModem1K); }},
    {"   Use Y Modem Protocol          : ", [](R r) { return YesNoText(r.yModem); }},
    {"   Use Y Modem G Protocol        : ", [](R r) { return YesNoText(r.yModemG); }},
    {"   Use SeaLink Protocol          : ", [](R r) { return YesNoText(r.seaLink); }},
    {"   Use Z Modem Protocol          : ", [](R r) { return YesNoText(r.zModem); }},
    {"   Inp Fields                    : ", [](R r) { return YesNoText(r.inputFields); }},
    {"   Are Graphics available        : ", [](R r) { return YesNoText(r.graphicsAvailable); }},
    {"   Force US Style Phone Number   : ", [](R r) { return YesNoText(r.forceUSPhone); }},
    {"   Inactive Time out             : ", [](R r) { return NumberText(r.inactiveTimeout); }},
    {"   Logon on Time                 : ", [](R r) { return NumberText(r.logonTime); }},
    {"   Foreground                    : ", [](R r) { return ColourName(r.foreground); }},
    {"   Background                    : ", [](R r) { return ColourName(r.background); }},
    {"   Maximum Number of Logon Tries : ", [](R r) { return NumberText(r.maxLogonTries); }},
    {"   Entry Field Color             : ", [](R r) { return ColourName(r.entryFieldColour); }},
    {"   Border Color                  : ", [](R r) { return ColourName(r.borderColour); }},
    {"   Window Color                  : ", [](R r) { return ColourName(r.windowColour); }},
    {"   Status Bar Color              : ", [](R r) { return ColourName(r.statusBarColour); }},
    {"   Upload credit factor          : ", [](R r) { return NumberText(r.uploadCreditFactor); }},
    {"   Screen Blank Time             : ", [](R r) { return NumberText(r.screenBlankTime); }},
};

// The eight stored characters, whatever bytes they are; no bit is decoded.
ShortText StoredCharacters(const StoredFlags& flags) { return std::string_view(flags.data(), flags.size()); }

constexpr ValueLine VerifierLines[] = {
    {"   Verifier Initialisation string: ", [](R r) { return Text(r.verifierInitString); }},
    {"   Dial String                   : ", [](R r) { return Text(r.dialString); }},
    {"   Dial Suffix                   : ", [](R r) { return Text(r.dialSuffix); }},
    {"   Dupe Checking On              : ", [](R r) { return YesNoText(r.dupeChecking); }},
    {"   New-user security             : ", [](R r) { return NumberText(r.verifierNewUserLevel); }},
    {"   Members Security              : ", [](R r) { return NumberText(r.memberLevel); }},
    {"   Members flags  - A flag       : ", [](R r) { return StoredCharacters(r.memberFlagsA); }},
    {FlagB, [](R r) { return StoredCharacters(r.memberFlagsB); }},
    {FlagC, [](R r) { return StoredCharacters(r.memberFlagsC); }},
    {FlagD, [](R r) { return StoredCharacters(r.memberFlagsD); }},
    {"   Long Distance                 : ", [](R r) { return NumberText(r.longDistance); }},
    {"   Long Distance Allowed         : ", [](R r) { return YesNoText(r.longDistanceAllowed); }},
    {"   Resume bbs after Local call   : ", [](R r) { return YesNoText(r.resumeAfterLocal); }},
    {"   Resume BBS after L / D call   : ", [](R r) { return YesNoText(r.resumeAfterLongDistance); }},
    {"   Long Distance Start Time      : ", [](R r) { return NumberText(r.longDistanceStart); }},
    {"   Long Distance End Time        : ", [](R r) { return NumberText(r.longDistanceEnd); }},
};

// Stands for the 400 bytes of ExtraSpace, which are not shown.
constexpr std::string_view ExtraSpaceLine = "   Extra Space of an Array of 1 to 400 or Bytes not used. ";

}  // namespace

void WriteNewUserSection(TextStream& report, const ConfigRecord& record) {
  WriteSectionHeader(report, "DEFAULT INFORMATION FOR NEW USERS -");
  WriteSecurityBlock(report, NewUserLabels, record.newUserSecurity);
  report.EndLine();
  WriteSecurityBlock(report, MinNewUserLabels, record.minNewUserSecurity);
  report.Line(NewUserCreditLabel, NumberText(record.newUserCredit));
  EndSection(report);
}

void WriteSysopSection(TextStream& report, const ConfigRecord& record) {
  WriteSectionHeader(report, "SYSOP SECURITY -");
  WriteSecurityBlock(report, SysopLabels, record.sysopSecurity);
  report.Line(SysopNameLabel, record.sysopName.Text());
  report.Line(SystemNameLabel, record.systemName.Text());
  EndSection(report);
}

void WriteMiscSection(TextStream& report, const ConfigRecord& record) {
  WriteSectionHeader(report, "MISCELLANOUS SYSTEM PARAMETERS -");
  WriteValueLines(report, MiscLines, record);
  EndSection(report);
}

void WriteVerifierSection(TextStream& report, const ConfigRecord& record) {
  WriteSectionHeader(report, "CALL BACK VERIFIER -");
  WriteValueLines(report, VerifierLines, record);
  report.EndLine();
  report.Line(ExtraSpaceLine);
  EndSection(report);
}

}  // namespace qbbs

// DEFAULT INFORMATION FOR NEW USERS, SYSOP SECURITY, MISCELLANOUS SYSTEM
// PARAMETERS and CALL BACK VERIFIER.
#include "common/text_stream.h"
#include "confdump/config_sections.h"
#include "confdump/section_lines.h"

namespace qbbs {

// One header covers two groups of security lines, the default values and then the minimum ones.
void WriteNewUserSection(TextStream& report, const ConfigShown& shown) {
  WriteSectionHeader(report, "DEFAULT INFORMATION FOR NEW USERS -");
  WriteSecurityLines(report, NewUserSecurityLines, shown);
  // Parts the two groups; the credit line below follows the second group without a gap.
  report.EndLine();
  WriteSecurityLines(report, MinNewUserSecurityLines, shown);
  WriteFieldLines<ConfigRecord>(report, NewUserCreditLines, shown);
  EndSection(report);
}

// The security lines come first, then the remaining sysop lines, with no empty line between them.
void WriteSysopSection(TextStream& report, const ConfigShown& shown) {
  WriteSectionHeader(report, "SYSOP SECURITY -");
  WriteSecurityLines(report, SysopSecurityLines, shown);
  WriteFieldLines<ConfigRecord>(report, SysopLines, shown);
  EndSection(report);
}

void WriteMiscSection(TextStream& report, const ConfigShown& shown) {
  WriteSectionHeader(report, "MISCELLANOUS SYSTEM PARAMETERS -");
  WriteFieldLines<ConfigRecord>(report, MiscLines, shown);
  EndSection(report);
}

void WriteVerifierSection(TextStream& report, const ConfigShown& shown) {
  WriteSectionHeader(report, "CALL BACK VERIFIER -");
  WriteFieldLines<ConfigRecord>(report, VerifierLines, shown);
  // Sets the extra-space line apart from the verifier fields. That line is printed without
  // consulting the rendered texts, so the bytes in extraSpace do not affect it.
  report.EndLine();
  report.Line(ExtraSpaceLine);
  EndSection(report);
}

}  // namespace qbbs

// The nine sections of the configuration report 275ZIV.OUT. Each writes its
// header, its lines (config_lines.h) and its closing empty line from the
// fields' texts, rendered once for the whole report (ConfigShown); the form
// taking the record renders them for that one section. The address
// section's lines are not one field each: it reads the record.
#pragma once

#include "board/config_record.h"
#include "confdump/section_lines.h"

namespace qbbs {

class TextStream;

void WriteModemSection(TextStream& report, const ConfigShown& shown);
void WritePathsSection(TextStream& report, const ConfigShown& shown);
void WriteStringsSection(TextStream& report, const ConfigShown& shown);
void WriteRestrictionsSection(TextStream& report, const ConfigShown& shown);
void WriteAddressSection(TextStream& report, const ConfigRecord& record);
void WriteNewUserSection(TextStream& report, const ConfigShown& shown);
void WriteSysopSection(TextStream& report, const ConfigShown& shown);
void WriteMiscSection(TextStream& report, const ConfigShown& shown);
void WriteVerifierSection(TextStream& report, const ConfigShown& shown);

void WriteModemSection(TextStream& report, const ConfigRecord& record);
void WritePathsSection(TextStream& report, const ConfigRecord& record);
void WriteStringsSection(TextStream& report, const ConfigRecord& record);
void WriteRestrictionsSection(TextStream& report, const ConfigRecord& record);
void WriteNewUserSection(TextStream& report, const ConfigRecord& record);
void WriteSysopSection(TextStream& report, const ConfigRecord& record);
void WriteMiscSection(TextStream& report, const ConfigRecord& record);
void WriteVerifierSection(TextStream& report, const ConfigRecord& record);

// The nine sections in report order.
void WriteConfigSections(TextStream& report, const ConfigRecord& record);

}  // namespace qbbs

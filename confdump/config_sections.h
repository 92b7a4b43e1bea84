// The nine sections of the configuration report 275ZIV.OUT. Each writes its
// header, its lines and its closing empty line from the decoded record.
#pragma once

#include "board/config_record.h"

namespace qbbs {

class TextStream;

void WriteModemSection(TextStream& report, const ConfigRecord& record);
void WritePathsSection(TextStream& report, const ConfigRecord& record);
void WriteStringsSection(TextStream& report, const ConfigRecord& record);
void WriteRestrictionsSection(TextStream& report, const ConfigRecord& record);
void WriteAddressSection(TextStream& report, const ConfigRecord& record);
void WriteNewUserSection(TextStream& report, const ConfigRecord& record);
void WriteSysopSection(TextStream& report, const ConfigRecord& record);
void WriteMiscSection(TextStream& report, const ConfigRecord& record);
void WriteVerifierSection(TextStream& report, const ConfigRecord& record);

// The nine sections in report order.
void WriteConfigSections(TextStream& report, const ConfigRecord& record);

}  // namespace qbbs

// The nine sections of the configuration report 275ZIV.OUT. Each writes its
// header, its lines and its closing empty line from the decoded record.
#pragma once

#include "config_record.h"

namespace qbbs {

class TextStream;

void WriteModemSection(const ConfigRecord& record, TextStream& report);
void WritePathsSection(const ConfigRecord& record, TextStream& report);
void WriteStringsSection(const ConfigRecord& record, TextStream& report);
void WriteRestrictionsSection(const ConfigRecord& record, TextStream& report);
void WriteAddressSection(const ConfigRecord& record, TextStream& report);
void WriteNewUserSection(const ConfigRecord& record, TextStream& report);
void WriteSysopSection(const ConfigRecord& record, TextStream& report);
void WriteMiscSection(const ConfigRecord& record, TextStream& report);
void WriteVerifierSection(const ConfigRecord& record, TextStream& report);

// The nine sections in report order.
void WriteConfigSections(const ConfigRecord& record, TextStream& report);

}  // namespace qbbs

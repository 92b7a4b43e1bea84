#include "config_sections.h"

namespace qbbs {

void WriteConfigSections(const ConfigRecord& record, TextStream& report) {
  WriteModemSection(record, report);
  WritePathsSection(record, report);
  WriteStringsSection(record, report);
  WriteRestrictionsSection(record, report);
  WriteAddressSection(record, report);
  WriteNewUserSection(record, report);
  WriteSysopSection(record, report);
  WriteMiscSection(record, report);
  WriteVerifierSection(record, report);
}

}  // namespace qbbs

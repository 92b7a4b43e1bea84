#include "confdump/config_sections.h"

namespace qbbs {

void WriteConfigSections(TextStream& report, const ConfigRecord& record) {
  WriteModemSection(report, record);
  WritePathsSection(report, record);
  WriteStringsSection(report, record);
  WriteRestrictionsSection(report, record);
  WriteAddressSection(report, record);
  WriteNewUserSection(report, record);
  WriteSysopSection(report, record);
  WriteMiscSection(report, record);
  WriteVerifierSection(report, record);
}

}  // namespace qbbs

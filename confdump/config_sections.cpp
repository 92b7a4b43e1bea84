/*
 * Puts the configuration report together and lets eight of its sections be written alone from a
 * bare record. The whole report renders the fields once and hands the same texts to each section
 * but the address one, which works from the record itself. The single-section forms render the
 * texts for their own call and pass them on to the overload that prints.
 */
#include "confdump/config_sections.h"

namespace qbbs {

void WriteConfigSections(TextStream& report, const ConfigRecord& record) {
  const ConfigShown shown(record);
  WriteModemSection(report, shown);
  WritePathsSection(report, shown);
  WriteStringsSection(report, shown);
  WriteRestrictionsSection(report, shown);
  WriteAddressSection(report, record);
  WriteNewUserSection(report, shown);
  WriteSysopSection(report, shown);
  WriteMiscSection(report, shown);
  WriteVerifierSection(report, shown);
}

// Building ConfigShown explicitly selects the other overload; passing the record on would make the
// function call itself. The temporary lives until the call returns, so the reference stays valid.
// The forms below work alike.
void WriteModemSection(TextStream& report, const ConfigRecord& record) {
  WriteModemSection(report, ConfigShown(record));
}
void WritePathsSection(TextStream& report, const ConfigRecord& record) {
  WritePathsSection(report, ConfigShown(record));
}
void WriteStringsSection(TextStream& report, const ConfigRecord& record) {
  WriteStringsSection(report, ConfigShown(record));
}
void WriteRestrictionsSection(TextStream& report, const ConfigRecord& record) {
  WriteRestrictionsSection(report, ConfigShown(record));
}
void WriteNewUserSection(TextStream& report, const ConfigRecord& record) {
  WriteNewUserSection(report, ConfigShown(record));
}
void WriteSysopSection(TextStream& report, const ConfigRecord& record) {
  WriteSysopSection(report, ConfigShown(record));
}
void WriteMiscSection(TextStream& report, const ConfigRecord& record) { WriteMiscSection(report, ConfigShown(record)); }
void WriteVerifierSection(TextStream& report, const ConfigRecord& record) {
  WriteVerifierSection(report, ConfigShown(record));
}

}  // namespace qbbs

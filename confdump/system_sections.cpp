// MODEM PARAMETERS, SYSTEM PATHS, SYSTEM MISCELLANEOUS STRINGS,
// USER RESTRICTIONS and Address.
#include "common/text_stream.h"
#include "confdump/config_sections.h"
#include "confdump/section_lines.h"

namespace qbbs {

// The lines and their order come from the ModemLines table, so a line is added there and not here.
void WriteModemSection(TextStream& report, const ConfigShown& shown) {
  WriteSectionHeader(report, "MODEM PARAMETERS -");
  WriteFieldLines<ConfigRecord>(report, ModemLines, shown);
  EndSection(report);
}

// Each item gives two lines, the name and then the prefix with the field's text.
void WritePathsSection(TextStream& report, const ConfigShown& shown) {
  WriteSectionHeader(report, "SYSTEM PATHS -");
  WriteTwoLineItems(report, PathItems, shown);
  EndSection(report);
}

void WriteStringsSection(TextStream& report, const ConfigShown& shown) {
  WriteSectionHeader(report, "SYSTEM MISCELLANEOUS STRINGS -");
  WriteTwoLineItems(report, StringItems, shown);
  EndSection(report);
}

void WriteRestrictionsSection(TextStream& report, const ConfigShown& shown) {
  WriteSectionHeader(report, "USER RESTRICTIONS -");
  WriteFieldLines<ConfigRecord>(report, RestrictionLines, shown);
  EndSection(report);
}

// Takes the record because one line joins four fields, which the rendered texts hold separately.
void WriteAddressSection(TextStream& report, const ConfigRecord& record) {
  WriteSectionHeader(report, "Address -");
  // ShownMatrixAddresses must not exceed MatrixAddressCount, as indexing a std::array is not
  // range-checked.
  for (std::size_t i = 0; i < ShownMatrixAddresses; ++i) {
    ShortText address;
    // Zone 2, net 280, node 1 and point 0 give 2:280/1.0; a point of 0 is written out too.
    address.Append(record.matrixZone[i]).Append(":").Append(record.matrixNet[i]).Append("/");
    address.Append(record.matrixNode[i]).Append(".").Append(record.matrixPoint[i]);
    report.Line(MatrixAddressLabel, address);
  }
  EndSection(report);
}

}  // namespace qbbs

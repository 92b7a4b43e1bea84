/*
 * Writes the level through NumberText and each flag byte through FlagBitsText, one labelled line
 * apiece; WriteSecurityBlock hands a stored block's fields to this function.
 */
#include "common/security_block.h"

namespace qbbs {

void WriteSecurityLines(TextStream& report, const SecurityLabels& labels, std::uint16_t level, std::uint8_t flagsA,
                        std::uint8_t flagsB, std::uint8_t flagsC, std::uint8_t flagsD) {
  report.Line(labels.level, NumberText(level));
  report.Line(labels.flagsA, FlagBitsText(flagsA));
  report.Line(labels.flagsB, FlagBitsText(flagsB));
  report.Line(labels.flagsC, FlagBitsText(flagsC));
  report.Line(labels.flagsD, FlagBitsText(flagsD));
}

}  // namespace qbbs

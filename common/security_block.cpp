#include "security_block.h"

#include "renderers.h"
#include "text_stream.h"

namespace qbbs {

void WriteSecurityBlock(TextStream& report, const SecurityLabels& labels, const SecurityBlock& block) {
  report.Line(labels.level, NumberText(block.level));
  report.Line(labels.flagsA, FlagBitsText(block.flagsA));
  report.Line(labels.flagsB, FlagBitsText(block.flagsB));
  report.Line(labels.flagsC, FlagBitsText(block.flagsC));
  report.Line(labels.flagsD, FlagBitsText(block.flagsD));
}

}  // namespace qbbs

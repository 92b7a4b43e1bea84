#include "security_block.h"

#include <string>

#include "renderers.h"
#include "text_stream.h"

namespace qbbs {

void WriteSecurityBlock(TextStream& report, const SecurityLabels& labels, const SecurityBlock& block) {
  report.Write(labels.level);
  report.Line(std::to_string(block.level));
  report.Write(labels.flagsA);
  report.Line(FlagBitsText(block.flagsA));
  report.Write(labels.flagsB);
  report.Line(FlagBitsText(block.flagsB));
  report.Write(labels.flagsC);
  report.Line(FlagBitsText(block.flagsC));
  report.Write(labels.flagsD);
  report.Line(FlagBitsText(block.flagsD));
}

}  // namespace qbbs

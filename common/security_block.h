// The five report lines of a security block: a level and four flag sets.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/renderers.h"
#include "common/text_stream.h"

namespace qbbs {

// The five labels a security block is shown with, each written unchanged.
struct SecurityLabels {
  std::string_view level;
  std::string_view flagsA;
  std::string_view flagsB;
  std::string_view flagsC;
  std::string_view flagsD;
};

// Five lines: the level as an unsigned number, then the flag sets A to D.
void WriteSecurityLines(TextStream& report, const SecurityLabels& labels, std::uint16_t level, std::uint8_t flagsA,
                        std::uint8_t flagsB, std::uint8_t flagsC, std::uint8_t flagsD);

// The lines of any stored block with those five fields.
template <class Block>
void WriteSecurityBlock(TextStream& report, const SecurityLabels& labels, const Block& block) {
  WriteSecurityLines(report, labels, block.level, block.flagsA, block.flagsB, block.flagsC, block.flagsD);
}

}  // namespace qbbs

#pragma once

#include <string_view>

#include "record_layout.h"

namespace qbbs {

class TextStream;

// The five labels a SecurityBlock is shown with, each written unchanged.
struct SecurityLabels {
  std::string_view level;
  std::string_view flagsA;
  std::string_view flagsB;
  std::string_view flagsC;
  std::string_view flagsD;
};

// Five lines: the level as an unsigned number, then the flag sets A to D.
void WriteSecurityBlock(TextStream& report, const SecurityLabels& labels, const SecurityBlock& block);

}  // namespace qbbs

// The files of the bundled demo board, built from field values.
#pragma once

#include <string>
#include <vector>

#include "examples/generator/record_builder.h"

namespace qbbs::build {

Bytes DemoConfigFile();
Bytes DemoEventFile();
Bytes DemoFileAreaFile();
Bytes DemoMsgAreaFile();

struct BoardFile {
  std::string name;
  Bytes bytes;
};

// Every file of the demo board, by name.
std::vector<BoardFile> DemoBoardFiles();

}  // namespace qbbs::build

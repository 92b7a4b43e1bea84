/*
 * Pairs each configuration file name with its freshly built bytes; every call builds the whole set
 * again.
 */
#include "examples/generator/demo_board.h"

namespace qbbs::build {

std::vector<BoardFile> DemoBoardFiles() {
  return {
      {"QUICKCFG.DAT", DemoConfigFile()},
      {"EVENTCFG.DAT", DemoEventFile()},
      {"FILECFG.DAT", DemoFileAreaFile()},
      {"MSGCFG.DAT", DemoMsgAreaFile()},
  };
}

}  // namespace qbbs::build

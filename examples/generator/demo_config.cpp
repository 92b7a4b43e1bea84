#include "demo_board.h"

namespace qbbs::build {

Bytes DemoConfigFile() {
  RecordBuilder record(2084);
  record.Text(1443, 35, "Ada Sysop");
  record.Text(1479, 40, "The Demo Board");
  return record.Get();
}

}  // namespace qbbs::build

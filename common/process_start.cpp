#include "common/process_start.h"

namespace qbbs {

platform::StartState StartProcess(std::new_handler outOfMemory) {
  const platform::StartState state = platform::PrepareProcess();
  std::set_new_handler(outOfMemory);
  return state;
}

}  // namespace qbbs

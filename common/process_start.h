#pragma once

#include <new>

#include "common/platform.h"

namespace qbbs {

// What every program does before anything else: the standard descriptors
// held and the signals of a failed write turned into errors
// (platform::PrepareProcess), then `outOfMemory` made the handler that
// operator new calls when memory runs out. That handler is the one thing of
// the process's own that a program sets, and it is set only here (and set
// aside only by OutOfMemoryThrows).
platform::StartState StartProcess(std::new_handler outOfMemory);

// While it lives, memory running out throws std::bad_alloc where operator
// new would call that handler: for a piece of work that can fail on its
// own and let the run go on. The handler is put back when it ends.
class OutOfMemoryThrows {
 public:
  OutOfMemoryThrows() : handler_(std::set_new_handler(nullptr)) {}
  ~OutOfMemoryThrows() { std::set_new_handler(handler_); }
  OutOfMemoryThrows(const OutOfMemoryThrows&) = delete;
  OutOfMemoryThrows& operator=(const OutOfMemoryThrows&) = delete;

 private:
  std::new_handler handler_;
};

}  // namespace qbbs

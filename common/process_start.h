#pragma once

#include <new>

#include "common/platform.h"

namespace qbbs {

// What every program does before anything else: the standard descriptors
// held and the signals of a failed write turned into errors
// (platform::PrepareProcess), then `outOfMemory` made the handler that
// operator new calls when memory runs out. That handler is the one thing of
// the process's own that a program sets, and it is set only here.
platform::StartState StartProcess(std::new_handler outOfMemory);

}  // namespace qbbs

// The run-time error exit: "Runtime error N: what" on standard error and
// exit status N.
#pragma once

#include <string_view>

namespace qbbs {

// Writes the message and ends the process. It allocates nothing, so that it
// can report a failed allocation too; an overlong `what` is cut.
[[noreturn]] void ExitWithRuntimeError(int number, std::string_view what) noexcept;

}  // namespace qbbs

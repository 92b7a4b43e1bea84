// The run-time error exit: "Runtime error N: what" on standard error and
// exit status N.
#pragma once

#include <string>
#include <string_view>

namespace qbbs {

class StreamOrder;

// Writes the message and ends the process. It allocates nothing, so that it
// can report a failed allocation too; an overlong `what` is cut.
[[noreturn]] void ExitWithRuntimeError(int number, std::string_view what) noexcept;

// The run in progress, whose streams a run-time error raised below the
// frame (an open that fails for lack of descriptors or memory) writes out
// before the message, as every other run-time error of the run does.
void SetRunInProgress(StreamOrder* run) noexcept;
// Ends the run in progress with that run-time error; without one, the
// message and the exit alone.
[[noreturn]] void EndRunWithRuntimeError(int number, std::string_view what);

// An open of `path` that failed with the system error `error` for lack of
// descriptors or memory is no sign that the file is absent: the run ends
// with the matching run-time error. Any other error returns.
void EndRunOnResourceShortage(int error, const std::string& path);

}  // namespace qbbs

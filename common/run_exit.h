// The ways a run ends. Streams onto descriptors register here so that every
// exit gets their text out: checked on an ordinary end, best effort when the
// run already ends with a run-time error.
#pragma once

#include <string_view>

namespace qbbs {

class TextStream;

void RegisterStream(TextStream* stream);
void UnregisterStream(TextStream* stream);

// Flushes every registered stream (each flush checked) and exits.
[[noreturn]] void EndRun(int status);

// "Runtime error N: what" on standard error, exit status N.
[[noreturn]] void RuntimeError(int number, std::string_view what);

}  // namespace qbbs

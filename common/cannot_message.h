// The message of a step that failed on a file or a stream:
// "cannot ACTION WHAT (REASON)".
#pragma once

#include <string>
#include <string_view>

namespace qbbs {

// `what` (a path or a stream's name) is shown as it is to appear on the
// stream the message goes to: with its control bytes made harmless when
// that stream is a terminal (`terminal`), unchanged when it is redirected.
std::string CannotMessage(std::string_view action, std::string_view what, std::string_view reason, bool terminal);

// " (REASON)": the system's text of a C library error number, as a message
// that names a file ends with it ("PATH: cannot be read (REASON)").
std::string Reason(int error);

}  // namespace qbbs

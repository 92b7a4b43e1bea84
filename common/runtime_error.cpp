/*
 * Maps system error codes to run-time error numbers and ends the process with such a number, its
 * message built in a fixed stack buffer.
 */
#include "common/runtime_error.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "common/platform.h"
#include "common/text_stream.h"

namespace qbbs {

int ResourceErrorNumber(int error) {
  if (!platform::ForLackOfResources(error)) return 0;
  return error == ENOMEM ? OutOfMemoryError : TooManyOpenFilesError;
}

int CreateErrorNumber(int systemError) {
  const int dosError = platform::DosErrorNumber(systemError);
  // A code without a DOS number comes back as 0 and becomes 101.
  return dosError != 0 ? dosError : WriteFailedError;
}

void ExitWithRuntimeError(int number, std::string_view what) noexcept {
  char message[512];
  std::size_t length = 0;
  auto append = [&](std::string_view text) {
    // Two of the 512 bytes stay reserved for the line end. After "Runtime error 101: " (19 bytes)
    // that leaves 491 for `what`.
    const std::size_t room = sizeof message - TextStream::LineEnd.size() - length;
    const std::size_t count = std::min(text.size(), room);
    std::memcpy(message + length, text.data(), count);
    length += count;
  };
  // Enough for a 32-bit int, which takes at most 11 characters.
  char digits[16];
  const auto converted = std::to_chars(digits, digits + sizeof digits, number);
  append("Runtime error ");
  append({digits, static_cast<std::size_t>(converted.ptr - digits)});
  append(": ");
  append(what);
  std::memcpy(message + length, TextStream::LineEnd.data(), TextStream::LineEnd.size());
  length += TextStream::LineEnd.size();
  (void)platform::WriteAll(2, {message, length});
  std::exit(number);
}

}  // namespace qbbs

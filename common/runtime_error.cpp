#include "common/runtime_error.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/platform.h"
#include "common/terminal_text.h"
#include "common/text_stream.h"

namespace qbbs {
namespace {

StreamOrder* runInProgress = nullptr;

}  // namespace

void SetRunInProgress(StreamOrder* run) noexcept { runInProgress = run; }

void EndRunWithRuntimeError(int number, std::string_view what) {
  if (runInProgress != nullptr) runInProgress->RuntimeError(number, what);
  ExitWithRuntimeError(number, what);
}

void ExitWithRuntimeError(int number, std::string_view what) noexcept {
  char message[512];
  std::size_t length = 0;
  auto append = [&](std::string_view text) {
    const std::size_t room = sizeof message - TextStream::LineEnd.size() - length;
    const std::size_t count = std::min(text.size(), room);
    std::memcpy(message + length, text.data(), count);
    length += count;
  };
  char digits[16];
  const auto converted = std::to_chars(digits, digits + sizeof digits, number);
  append("Runtime error ");
  append({digits, static_cast<std::size_t>(converted.ptr - digits)});
  append(": ");
  append(what);
  std::memcpy(message + length, TextStream::LineEnd.data(), TextStream::LineEnd.size());
  length += TextStream::LineEnd.size();
  platform::WriteAll(2, {message, length});
  std::exit(number);
}

void EndRunOnResourceShortage(int error, const std::string& path) {
  const int number = platform::ResourceErrorNumber(error);
  if (number == 0) return;
  EndRunWithRuntimeError(number, "cannot open " + ShownOn(platform::IsTerminal(2), path) + " (" +
                                     platform::ErrorText(error) + ")");
}

}  // namespace qbbs

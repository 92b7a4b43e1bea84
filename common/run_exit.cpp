/*
 * Keeps one process-wide list of stream pointers, which it does not own, and walks it in
 * registration order on either way out before std::exit ends the process.
 */
#include "run_exit.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform.h"
#include "text_stream.h"

namespace qbbs {
namespace {

// Built on first use, so a stream registered during static initialisation still finds a list.
std::vector<TextStream*>& OpenStreams() {
  static std::vector<TextStream*> streams;
  return streams;
}

}  // namespace

void RegisterStream(TextStream* stream) { OpenStreams().push_back(stream); }

void UnregisterStream(TextStream* stream) {
  auto& streams = OpenStreams();
  // Removes each entry equal to `stream`; a pointer that was never registered changes nothing.
  streams.erase(std::remove(streams.begin(), streams.end(), stream), streams.end());
}

void EndRun(int status) {
  // A copy: a failing flush leaves through RuntimeError, which walks the list.
  for (TextStream* stream : std::vector<TextStream*>(OpenStreams())) stream->Flush();
  std::exit(status);
}

void RuntimeError(int number, std::string_view what) {
  for (TextStream* stream : OpenStreams()) stream->FlushQuietly();
  std::string message = "Runtime error " + std::to_string(number) + ": ";
  message.append(what);
  message.append(TextStream::LineEnd);
  platform::WriteAll(2, message);
  std::exit(number);
}

}  // namespace qbbs

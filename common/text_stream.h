// The one output stream type of the programs: buffered, with every write,
// line end, flush and close checked. A failure ends the run with the
// run-time error exit, so callers never test the outcome themselves.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/system_result.h"

namespace qbbs {

class TextStream;

// The streams of one run (console, display, report) share one order of
// writes: before a stream takes text, whatever another stream holds is
// written out and checked first. So at most one stream holds text at any
// time, and a write that fails is noticed before anything written after it
// reaches any stream: the outcome of a check after every write, without a
// system call per line. The owner says how a failed write ends the run.
class StreamOrder {
 public:
  // Flushes the stream that holds text, if any, each write checked.
  void FlushHeld();
  // The same without ending the run on failure, on the way out of a run
  // that already ends with a run-time error.
  void FlushHeldQuietly() noexcept;

  // "Runtime error N: what"; the run's status is N. Never returns.
  [[noreturn]] virtual void RuntimeError(int number, std::string_view what) = 0;
  // Whether the messages of RuntimeError go to a terminal, which sees the
  // names in them with their control bytes made harmless.
  virtual bool ErrorsOnTerminal() { return false; }

 protected:
  ~StreamOrder() = default;

 private:
  friend class TextStream;
  TextStream* holder_ = nullptr;
};

class TextStream {
 public:
  static constexpr std::string_view LineEnd = "\r\n";
  // The text a stream holds before writing it out; reserved when the stream
  // is opened and never grown, so that writing a report allocates nothing.
  static constexpr std::size_t BufferCapacity = 16 * 1024;

  // A stream that keeps everything it is given (report bodies in tests).
  TextStream();
  // A stream onto an open descriptor, in the write order of `order`;
  // `name` says what it is in messages.
  TextStream(int fd, std::string name, bool ownsFd, StreamOrder& order);
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  void Write(std::string_view text);
  void EndLine() { Write(LineEnd); }
  void Line(std::string_view text) {
    Write(text);
    EndLine();
  }
  // The line form of every report section and block: the label exactly as
  // given, the value directly after it, the line end.
  void Line(std::string_view label, std::string_view value) {
    Write(label);
    Write(value);
    EndLine();
  }

  // A line of the program's own banner. On a stream that shows block glyphs
  // as Unicode (a UTF-8 terminal) its code page 437 blocks 0xDB and 0xB0 are
  // written as U+2588 and U+2591; everywhere else the bytes go out as held.
  // Stored texts, paths and report lines never go through here.
  void BannerLine(std::string_view text);
  void ShowBlocksAsUnicode(bool on) { blocksAsUnicode_ = on; }

  void Flush();
  // Flushes and closes the descriptor; the stream takes no more text.
  void Close();
  // Flushes without ending the run on failure; false when it failed.
  bool FlushQuietly() noexcept;

  int Descriptor() const { return fd_; }
  // What an in-memory stream holds.
  const std::string& Held() const { return kept_; }

 private:
  bool InMemory() const { return order_ == nullptr; }
  // Writes out what another stream of the same order holds, before this
  // one takes its turn.
  void FlushOtherHolder();
  // Writes out and drops what the stream holds.
  platform::Status WriteHeld() noexcept;
  [[noreturn]] void Fail(std::string_view action, int error);

  int fd_ = -1;
  std::string name_;
  bool ownsFd_ = false;
  bool closed_ = false;
  bool blocksAsUnicode_ = false;
  StreamOrder* order_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t held_ = 0;
  std::string kept_;  // in memory only
};

}  // namespace qbbs

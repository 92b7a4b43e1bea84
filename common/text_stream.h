// The one output stream type of the programs: buffered, with every write,
// line end, flush and close checked. A failure ends the run with the
// run-time error exit, so callers never test the outcome themselves.
#pragma once

#include <string>
#include <string_view>

namespace qbbs {

class TextStream {
 public:
  static constexpr std::string_view LineEnd = "\r\n";

  // A stream that keeps everything it is given (report bodies in tests).
  TextStream();
  // A stream onto an open descriptor; `name` says what it is in messages.
  TextStream(int fd, std::string name, bool ownsFd);
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  void Write(std::string_view text);
  void EndLine();
  void Line(std::string_view text) {
    Write(text);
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

  // Two streams that reach the same display: text held by one is flushed
  // before the other writes, so the screen shows it in the order written.
  void SharesDisplayWith(TextStream& other);

  bool IsTerminal() const;
  int Descriptor() const { return fd_; }
  // What an in-memory stream holds.
  const std::string& Held() const { return buffer_; }

 private:
  static constexpr std::size_t FlushThreshold = 16 * 1024;
  bool InMemory() const { return fd_ < 0; }
  [[noreturn]] void Fail(std::string_view action, int error);

  int fd_ = -1;
  std::string name_;
  bool ownsFd_ = false;
  bool closed_ = false;
  bool blocksAsUnicode_ = false;
  std::string buffer_;
  TextStream* displayPeer_ = nullptr;
};

}  // namespace qbbs

#include "text_stream.h"

#include <cerrno>

#include "platform.h"
#include "run_exit.h"

namespace qbbs {

TextStream::TextStream() = default;

TextStream::TextStream(int fd, std::string name, bool ownsFd)
    : fd_(fd), name_(std::move(name)), ownsFd_(ownsFd) {
  buffer_.reserve(FlushThreshold);
  RegisterStream(this);
}

TextStream::~TextStream() {
  if (displayPeer_) displayPeer_->displayPeer_ = nullptr;
  if (!InMemory()) UnregisterStream(this);
}

void TextStream::Write(std::string_view text) {
  if (closed_) Fail("write to closed", EBADF);
  if (displayPeer_ && !displayPeer_->buffer_.empty()) displayPeer_->Flush();
  buffer_.append(text);
  if (!InMemory() && buffer_.size() >= FlushThreshold) Flush();
}

void TextStream::EndLine() { Write(LineEnd); }

void TextStream::BannerLine(std::string_view text) {
  if (!blocksAsUnicode_) {
    Line(text);
    return;
  }
  std::string shown;
  shown.reserve(text.size() * 3);
  for (char byte : text) {
    if (byte == '\xDB') {
      shown.append("\xE2\x96\x88");  // U+2588 FULL BLOCK in UTF-8
    } else if (byte == '\xB0') {
      shown.append("\xE2\x96\x91");  // U+2591 LIGHT SHADE in UTF-8
    } else {
      shown.push_back(byte);
    }
  }
  Line(shown);
}

void TextStream::Flush() {
  if (InMemory() || buffer_.empty()) return;
  if (!FlushQuietly()) Fail("cannot write", errno);
}

bool TextStream::FlushQuietly() noexcept {
  if (InMemory() || closed_) return true;
  bool written = platform::WriteAll(fd_, buffer_);
  // What could not be written is dropped: writing it again cannot succeed
  // and would only repeat the failure.
  buffer_.clear();
  return written;
}

void TextStream::Close() {
  if (InMemory() || closed_) return;
  Flush();
  closed_ = true;
  if (ownsFd_ && !platform::CloseFile(fd_)) Fail("cannot close", errno);
}

void TextStream::SharesDisplayWith(TextStream& other) {
  displayPeer_ = &other;
  other.displayPeer_ = this;
}

bool TextStream::IsTerminal() const { return !InMemory() && platform::IsTerminal(fd_); }

void TextStream::Fail(std::string_view action, int error) {
  std::string what(action);
  what += " " + name_ + " (" + platform::ErrorText(error) + ")";
  RuntimeError(platform::WriteFailedError, what);
}

}  // namespace qbbs

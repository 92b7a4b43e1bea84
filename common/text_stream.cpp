#include "common/text_stream.h"

#include <cstdlib>
#include <cstring>

#include "common/cannot_message.h"
#include "common/platform.h"
#include "common/runtime_error.h"
#include "common/terminal_text.h"

namespace qbbs {

void StreamOrder::FlushHeld() {
  if (holder_) holder_->Flush();
}

void StreamOrder::FlushHeldQuietly() noexcept {
  if (holder_) holder_->FlushQuietly();
}

TextStream::TextStream() = default;

TextStream::TextStream(int fd, std::string name, bool ownsFd, StreamOrder& order)
    : fd_(fd), name_(std::move(name)), ownsFd_(ownsFd), order_(&order), buffer_(new char[BufferCapacity]) {}

TextStream::~TextStream() {
  if (order_ && order_->holder_ == this) order_->holder_ = nullptr;
}

void TextStream::Write(std::string_view text) {
  if (InMemory()) {
    kept_.append(text);
    return;
  }
  if (closed_) {
    // A program's own mistake, not a failed system call.
    order_->RuntimeError(WriteFailedError, "write to closed " + ShownOn(order_->ErrorsOnTerminal(), name_) + " (" +
                                               platform::ErrorText(EBADF) + ")");
  }
  if (text.empty()) return;
  FlushOtherHolder();
  if (text.size() > BufferCapacity - held_) {
    Flush();
    if (text.size() > BufferCapacity) {
      // Text larger than the whole buffer goes out at once, in order.
      if (const platform::Status written = platform::WriteAll(fd_, text); !written) Fail("write", written.Error());
      return;
    }
  }
  std::memcpy(buffer_.get() + held_, text.data(), text.size());
  held_ += text.size();
  order_->holder_ = this;
}

void TextStream::FlushOtherHolder() {
  if (order_->holder_ && order_->holder_ != this) order_->holder_->Flush();
}

void TextStream::BannerLine(std::string_view text) {
  if (!blocksAsUnicode_) {
    Line(text);
    return;
  }
  // Written piece by piece, so that no converted copy is built.
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\xDB' && text[at] != '\xB0') continue;
    Write(text.substr(start, at - start));
    Write(text[at] == '\xDB' ? "\xE2\x96\x88" : "\xE2\x96\x91");  // U+2588 FULL BLOCK, U+2591 LIGHT SHADE
    start = at + 1;
  }
  Write(text.substr(start));
  EndLine();
}

void TextStream::Flush() {
  if (InMemory() || held_ == 0) return;
  if (const platform::Status written = WriteHeld(); !written) Fail("write", written.Error());
}

bool TextStream::FlushQuietly() noexcept {
  if (InMemory() || closed_ || held_ == 0) return true;
  return static_cast<bool>(WriteHeld());
}

platform::Status TextStream::WriteHeld() noexcept {
  const platform::Status written = platform::WriteAll(fd_, {buffer_.get(), held_});
  // What could not be written is dropped: writing it again cannot succeed
  // and would only repeat the failure.
  held_ = 0;
  if (order_->holder_ == this) order_->holder_ = nullptr;
  return written;
}

void TextStream::Close() {
  if (InMemory() || closed_) return;
  // A close is checked like a write, so it keeps the order of writes too.
  FlushOtherHolder();
  Flush();
  closed_ = true;
  if (!ownsFd_) return;
  if (const platform::Status closed = platform::CloseFile(fd_); !closed) Fail("close", closed.Error());
}

void TextStream::Fail(std::string_view action, int error) {
  order_->RuntimeError(WriteFailedError,
                       CannotMessage(action, name_, platform::ErrorText(error), order_->ErrorsOnTerminal()));
  std::abort();  // not reached: RuntimeError ends the run
}

}  // namespace qbbs

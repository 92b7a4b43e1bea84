// The write order the streams of a run share, on pipes.
#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/text_stream.h"
#include "tests/support/throwing_order.h"

namespace qbbs {
namespace {

using test::RunEnded;
using test::ThrowingOrder;

class Pipe {
 public:
  Pipe() {
    EXPECT_EQ(pipe2(ends_, O_CLOEXEC), 0);
    fcntl(ends_[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    close(ends_[0]);
    if (ends_[1] >= 0) close(ends_[1]);
  }
  int WriteEnd() const { return ends_[1]; }
  void CloseReadEnd() {
    close(ends_[0]);
    ends_[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  // Everything written to the pipe so far.
  std::string Received() {
    std::string got;
    char chunk[4096];
    for (ssize_t n; (n = read(ends_[0], chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
    return got;
  }

 private:
  int ends_[2] = {-1, -1};
};

TEST(StreamOrder, WhatOneStreamHoldsIsWrittenOutBeforeAnotherTakesText) {
  ThrowingOrder order;
  Pipe first, second;
  TextStream a(first.WriteEnd(), "a", false, order);
  TextStream b(second.WriteEnd(), "b", false, order);
  a.Line("one");
  EXPECT_EQ(first.Received(), "");  // held
  b.Line("two");
  EXPECT_EQ(first.Received(), "one\r\n");
  EXPECT_EQ(second.Received(), "");
  a.Close();  // a close keeps the order too
  EXPECT_EQ(second.Received(), "two\r\n");
  order.FlushHeld();
}

TEST(StreamOrder, TheBufferNeverGrows) {
  ThrowingOrder order;
  Pipe pipe;
  TextStream a(pipe.WriteEnd(), "a", false, order);
  const std::size_t capacity = TextStream::BufferCapacity;
  a.Write(std::string(capacity - 1, 'x'));
  EXPECT_EQ(pipe.Received(), "");
  a.Write("yy");  // does not fit: what is held goes out first
  EXPECT_EQ(pipe.Received(), std::string(capacity - 1, 'x'));
  a.Write(std::string(capacity + 1, 'z'));  // larger than the buffer: written at once, in order
  EXPECT_EQ(pipe.Received(), "yy" + std::string(capacity + 1, 'z'));
  a.Write("w");
  order.FlushHeld();
  EXPECT_EQ(pipe.Received(), "w");
}

TEST(StreamOrder, AFailedWriteEndsTheRunWithError101BeforeTheNextStreamTakesText) {
  std::signal(SIGPIPE, SIG_IGN);
  ThrowingOrder order;
  Pipe broken, other;
  broken.CloseReadEnd();
  TextStream a(broken.WriteEnd(), "a", false, order);
  TextStream b(other.WriteEnd(), "b", false, order);
  a.Line("lost");
  try {
    b.Line("never");
    FAIL() << "the failed write did not end the run";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.number, 101);
  }
  order.FlushHeld();
  EXPECT_EQ(other.Received(), "");
}

}  // namespace
}  // namespace qbbs

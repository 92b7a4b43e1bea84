// A document's text as the JSON reader reads it in place (each text is
// decoded where it stands, as rapidjson's InsituStringStream does), letting
// go of what lies behind the reader every 64 KiB as it goes, within one long
// text too, so that the text never sits in memory whole.
//
// A stretch let go of may come back as the text was before the reader
// changed it (a mapped file's pages are read from the file again). So a
// text that was changed where it stands (one with escapes) is kept, from its
// first changed byte on, until the next text begins: by then the reader has
// taken what it needs of it.
#pragma once

#include <cstddef>
#include <functional>

namespace qbbs {

class TextInPlace {
 public:
  using Ch = char;
  using Done = std::function<void(const char* from, const char* to)>;

  // `text` ends with a zero byte; `done(from, to)` is told of each stretch
  // let go of.
  TextInPlace(char* text, const Done& done) : head_(text), src_(text), dst_(text), released_(text), done_(done) {}

  Ch Peek() const { return *src_; }
  Ch Take() {
    if (src_ >= nextRelease_) ReleaseBehind();
    return *src_++;
  }
  std::size_t Tell() const { return static_cast<std::size_t>(src_ - head_); }

  Ch* PutBegin() {
    firstChange_ = nullptr;
    inText_ = true;
    textNotHex_ = false;
    checkedUpTo_ = src_;
    return dst_ = src_;
  }
  // A byte that is already what it becomes is left alone, so that the page
  // it lies in is not copied.
  void Put(Ch c) {
    if (*dst_ != c) {
      if (!firstChange_) firstChange_ = dst_;
      *dst_ = c;
    }
    ++dst_;
  }
  std::size_t PutEnd(Ch* begin) {
    inText_ = false;
    return static_cast<std::size_t>(dst_ - begin);
  }
  void Flush() {}

  // Whether the text read last was changed where it stands before `to`.
  bool ChangedBefore(const char* to) const { return firstChange_ && firstChange_ < to; }
  // Whether the text read last, at [text, end) and not changed where it
  // stands, is hexadecimal digits in pairs. The stretches of a long one
  // that were let go of were checked then, so they are not read in again.
  bool LastTextIsHex(const char* text, const char* end) const;

 private:
  static constexpr std::size_t Step = 64 * 1024;

  // Out of line, so that Take stays small enough to be inlined.
  void ReleaseBehind();

  char* head_;
  char* src_;
  char* dst_;
  const char* released_;
  const char* nextRelease_ = head_ + Step;
  const char* firstChange_ = nullptr;
  // Whether a text is being read, and how far it was checked for
  // hexadecimal digits.
  bool inText_ = false;
  const char* checkedUpTo_ = nullptr;
  bool textNotHex_ = false;
  const Done& done_;
};

}  // namespace qbbs

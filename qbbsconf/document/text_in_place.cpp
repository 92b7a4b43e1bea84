#include "qbbsconf/document/text_in_place.h"

#include "qbbsconf/document/json_values.h"

namespace qbbs {

bool TextInPlace::LastTextIsHex(const char* text, const char* end) const {
  return (end - text) % 2 == 0 && !textNotHex_ && AllHexDigits(std::string_view(checkedUpTo_, end - checkedUpTo_));
}

void TextInPlace::ReleaseBehind() {
  const char* upTo = firstChange_ && firstChange_ < src_ ? firstChange_ : src_;
  if (inText_ && upTo > checkedUpTo_) {
    textNotHex_ = textNotHex_ || !AllHexDigits(std::string_view(checkedUpTo_, upTo - checkedUpTo_));
    checkedUpTo_ = upTo;
  }
  if (upTo > released_) {
    done_(released_, upTo);
    released_ = upTo;
  }
  nextRelease_ = src_ + Step;
}

}  // namespace qbbs

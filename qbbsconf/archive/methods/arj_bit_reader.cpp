#include "qbbsconf/archive/methods/arj_bit_reader.h"

namespace qbbs {

void ArjBitReader::Fill() {
  while (held_ <= 56) {
    if (next_ < bytes_.size()) {
      bits_ |= static_cast<std::uint64_t>(bytes_[next_++]) << (56 - held_);
    } else if (padding_ > held_) {
      // Every held bit is a zero past the end already, and some have been
      // read: no need to hold more, the decoder will stop.
      return;
    } else {
      padding_ += 8;
    }
    held_ += 8;
  }
}

}  // namespace qbbs

// The banner's code page 437 blocks as a UTF-8 terminal draws them.
#pragma once

#include <string>

namespace qbbs::test {

inline const std::string FullBlockUtf8 = "\xE2\x96\x88";   // U+2588, for byte 0xDB
inline const std::string LightShadeUtf8 = "\xE2\x96\x91";  // U+2591, for byte 0xB0

inline std::string WithUnicodeBlocks(const std::string& text) {
  std::string shown;
  for (char byte : text) {
    if (byte == '\xDB') {
      shown += FullBlockUtf8;
    } else if (byte == '\xB0') {
      shown += LightShadeUtf8;
    } else {
      shown += byte;
    }
  }
  return shown;
}

}  // namespace qbbs::test

#include "common/terminal_text.h"

namespace qbbs {

std::string ShownOnTerminal(std::string_view text) {
  std::string shown(text);
  for (char& byte : shown) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 32 || value == 127) byte = '?';
  }
  return shown;
}

std::string ShownOn(bool terminal, std::string_view text) {
  return terminal ? ShownOnTerminal(text) : std::string(text);
}

}  // namespace qbbs

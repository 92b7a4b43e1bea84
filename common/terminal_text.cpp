/*
 * Replaces control bytes in text bound for a terminal and caches, in a short list searched in
 * order, which descriptors are terminals.
 */
#include "common/terminal_text.h"

#include "common/platform.h"

namespace qbbs {

std::string ShownOnTerminal(std::string_view text) {
  std::string shown(text);
  for (char& byte : shown) {
    // A plain char may be signed: 0xE9 would then be -23, count as below 32 and turn into '?'.
    const auto value = static_cast<unsigned char>(byte);
    if (value < 32 || value == 127) byte = '?';
  }
  return shown;
}

std::string ShownOn(bool terminal, std::string_view text) {
  return terminal ? ShownOnTerminal(text) : std::string(text);
}

bool TerminalAnswers::IsTerminal(int fd) {
  for (const auto& [known, terminal] : known_) {
    if (known == fd) return terminal;
  }
  const bool terminal = platform::IsTerminal(fd);
  known_.emplace_back(fd, terminal);
  return terminal;
}

void TerminalAnswers::Know(int fd, bool terminal) {
  for (auto& [known, answer] : known_) {
    if (known == fd) {
      answer = terminal;
      return;
    }
  }
  known_.emplace_back(fd, terminal);
}

}  // namespace qbbs

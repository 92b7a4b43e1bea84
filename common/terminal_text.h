// Text from outside the program (paths) on its way to a terminal, and which
// descriptors are terminals.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qbbs {

// `text` with each control byte (below 32, and 127) shown as '?', so that a
// path cannot send escape codes to the terminal; every other byte is kept.
std::string ShownOnTerminal(std::string_view text);

// `text` as it is to be written on a stream: changed as above when the
// stream is a terminal, unchanged when it is redirected.
std::string ShownOn(bool terminal, std::string_view text);

// Whether each descriptor is a terminal, asked of the system once per
// descriptor and run.
class TerminalAnswers {
 public:
  bool IsTerminal(int fd);
  // An answer found out otherwise (opening the display asks it).
  void Know(int fd, bool terminal);

 private:
  std::vector<std::pair<int, bool>> known_;
};

}  // namespace qbbs

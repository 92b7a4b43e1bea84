#include "common/cannot_message.h"

#include "common/platform.h"
#include "common/terminal_text.h"

namespace qbbs {

std::string CannotMessage(std::string_view action, std::string_view what, std::string_view reason, bool terminal) {
  std::string message = "cannot ";
  message.append(action).append(" ").append(ShownOn(terminal, what));
  return message.append(" (").append(reason).append(")");
}

std::string Reason(int error) { return " (" + platform::ErrorText(error) + ")"; }

}  // namespace qbbs

#include "common/terminal_text.h"

#include <gtest/gtest.h>

namespace qbbs {
namespace {

TEST(ShownOnTerminal, ControlBytesBecomeQuestionMarksAndEveryOtherByteIsKept) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  const std::string shown = ShownOnTerminal(all);
  ASSERT_EQ(shown.size(), 256u);
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const bool control = byte < 32 || byte == 127;
    EXPECT_EQ(static_cast<unsigned char>(shown[static_cast<std::size_t>(byte)]), control ? '?' : byte);
  }
  EXPECT_EQ(ShownOn(true, "C:\\Q\x1b[31MB\\X"), "C:\\Q?[31MB\\X");
  EXPECT_EQ(ShownOn(false, "C:\\Q\x1b[31MB\\X"), "C:\\Q\x1b[31MB\\X");
}

}  // namespace
}  // namespace qbbs

#include "examples/generator/demo_board.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace qbbs {
namespace {

// The committed demo board is what the generator makes from its field values.
TEST(DemoBoard, CommittedFilesMatchTheGenerator) {
  const std::filesystem::path folder = std::filesystem::path(QBBS_SOURCE_DIR) / "examples/demo-board";
  for (const auto& file : build::DemoBoardFiles()) {
    std::ifstream in(folder / file.name, std::ios::binary);
    ASSERT_TRUE(in) << file.name << " is missing; run: cmake --build build --target demo_board";
    build::Bytes committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(committed, file.bytes) << file.name << " is out of date; run: cmake --build build --target demo_board";
  }
}

}  // namespace
}  // namespace qbbs

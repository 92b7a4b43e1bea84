// A stream order for tests that ends "the run" by throwing, so that a test
// sees the run-time error's number where a program would exit with it.
#pragma once

#include <string_view>

#include "common/text_stream.h"

namespace qbbs::test {

struct RunEnded {
  int number;
};

class ThrowingOrder final : public StreamOrder {
 public:
  [[noreturn]] void RuntimeError(int number, std::string_view) override { throw RunEnded{number}; }
};

}  // namespace qbbs::test
